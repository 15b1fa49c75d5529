// The one heap block: the memory between the end of the BSS and the stack.
#include "platform/runtime.h"

extern "C" char __bss_end[];

namespace {
// Room kept for the stack below its top at FFFCh.
const u32 stack_reserve = 0x1800;
const u32 heap_limit = 0xFFFCu - stack_reserve;

bool block_in_use = false;

u32 heap_start() {
    return (reinterpret_cast<u32>(__bss_end) + 1u) & ~1u;
}
} // namespace

void *rt_alloc(u16 size) {
    u32 start = heap_start();
    if (block_in_use || start + size > heap_limit)
        return nullptr;
    block_in_use = true;
    return reinterpret_cast<void *>(start);
}

void rt_free(void *block) {
    if (block != nullptr && reinterpret_cast<u32>(block) == heap_start())
        block_in_use = false;
}
