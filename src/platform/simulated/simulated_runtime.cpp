// The runtime interface on the simulated PC: the heap block and the standard error
// stream over the C++ standard library. Formatting and strings are the shared
// routines of src/platform, the same code the DOS build runs.
#include "platform/platform.h"
#include "platform/runtime.h"
#include "simulated_backend.h"
#include "simulated_test_hooks.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace simulated {
void append_stderr(const char *text);
namespace {
void *heap_block = nullptr;
int heap_blocks = 0;
HeapCounts counts;
long refusals_left = 0;
std::function<void(HeapEvent, void *)> heap_observer;
} // namespace

HeapCounts heap_counts() {
    return counts;
}
void reset_heap_counts() {
    counts = HeapCounts{};
    refusals_left = 0;
}
void refuse_heap_requests(long count) {
    refusals_left = count;
}
void set_heap_observer(std::function<void(HeapEvent, void *)> observer) {
    heap_observer = std::move(observer);
}

void release_program_heap() {
    std::free(heap_block);
    heap_block = nullptr;
    heap_blocks = 0;
}
int outstanding_heap_blocks() {
    return heap_blocks;
}
} // namespace simulated

// One block at a time, as on DOS, so that a leak shows as a refused request.
void *rt_alloc(u16 size) {
    using namespace simulated;
    void *block = nullptr;
    if (refusals_left != 0) {
        if (refusals_left > 0)
            --refusals_left;
    } else if (!heap_block) {
        block = heap_block = std::malloc(size ? size : 1);
    }
    if (block) {
        heap_blocks = 1;
        ++counts.granted;
    }
    if (heap_observer)
        heap_observer(HeapEvent::Request, block);
    return block;
}

void rt_free(void *block) {
    using namespace simulated;
    if (!block || block != heap_block)
        return;
    if (heap_observer)
        heap_observer(HeapEvent::Free, block);
    ++counts.freed;
    release_program_heap();
}

void rt_write_stderr(const char *text) {
    simulated::append_stderr(text);
    std::fputs(text, stderr);
}
