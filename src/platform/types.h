// Fixed-width integer names shared by the program code and both back ends.
// The DOS build is freestanding, so these do not come from <cstdint> there.
// There int is 16 bits wide (clang's 16-bit target), so the 32-bit names are
// long; on the host int is 32 bits.
#pragma once

typedef unsigned char u8;
typedef signed char s8;
typedef unsigned short u16;
typedef signed short s16;
#if __SIZEOF_INT__ == 2
typedef unsigned long u32;
typedef signed long s32;
#else
typedef unsigned int u32;
typedef signed int s32;
#endif

static_assert(sizeof(u16) == 2, "u16 must be 16 bits");
static_assert(sizeof(u32) == 4, "u32 must be 32 bits");
