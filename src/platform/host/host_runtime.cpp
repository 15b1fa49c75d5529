// The runtime interface on the host, over the C++ standard library.
#include "host_backend.h"
#include "platform/platform.h"
#include "platform/runtime.h"

#include <cstdarg>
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

u16 rt_format(char *buffer, u16 capacity, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, capacity, format, args);
    va_end(args);
    if (written < 0)
        return 0;
    if (capacity == 0)
        return 0;
    return static_cast<u16>(written < capacity ? written : capacity - 1);
}

u16 rt_strlen(const char *text) {
    u16 length = 0;
    while (text[length])
        ++length;
    return length;
}

static char fold(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

int rt_equal_ignore_case(const char *a, const char *b) {
    for (;; ++a, ++b) {
        if (fold(*a) != fold(*b))
            return 0;
        if (*a == 0)
            return 1;
    }
}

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
