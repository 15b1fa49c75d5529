// The runtime interface on the host: the heap block and the standard error
// stream over the C++ standard library. Formatting and strings are the shared
// routines of src/platform, the same code the DOS build runs.
#include "host_backend.h"
#include "platform/platform.h"
#include "platform/runtime.h"

#include <cstdio>
#include <cstdlib>

namespace host {
void append_stderr(const char *text);
namespace {
void *heap_block = nullptr;
int heap_blocks = 0;
} // namespace

void release_program_heap() {
    std::free(heap_block);
    heap_block = nullptr;
    heap_blocks = 0;
}
int outstanding_heap_blocks() {
    return heap_blocks;
}
} // namespace host

// One block at a time, as on DOS, so that a leak shows as a refused request.
void *rt_alloc(u16 size) {
    if (host::heap_block)
        return nullptr;
    host::heap_block = std::malloc(size ? size : 1);
    if (host::heap_block)
        host::heap_blocks = 1;
    return host::heap_block;
}

void rt_free(void *block) {
    if (block && block == host::heap_block)
        host::release_program_heap();
}

void rt_write_stderr(const char *text) {
    host::append_stderr(text);
    std::fputs(text, stderr);
}
