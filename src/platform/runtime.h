// The small runtime the programs use instead of a C library: formatted output
// into a buffer, string length and comparison, one heap block at a time, and
// the standard error stream. Formatting and the string routines are one
// implementation for both back ends (format.cpp, strings.cpp here); the heap
// and the error stream are each back end's own.
#pragma once

#include "platform/types.h"

// Formats into buffer (capacity bytes, always NUL-terminated when capacity > 0).
// Supported conversions: %s, %c, %d, %u, %x and %X with an optional 0 flag and
// width (so %02x), and %%. Returns the number of characters written.
// Never pass outside input as the format: print it with %s.
u16 rt_format(char *buffer, u16 capacity, const char *format, ...);

// The two digits rt_format's %02x writes for value, without a NUL: for the
// charts that label every byte value, where formatting each would be slow.
void rt_hex_byte(char *digits, u8 value);

u16 rt_strlen(const char *text);

// Whole-word comparison in which the letters a-z equal A-Z; 1 when equal.
int rt_equal_ignore_case(const char *a, const char *b);

// The one heap block. Returns 0 when the request cannot be met.
void *rt_alloc(u16 size);
void rt_free(void *block);

// Writes text (NUL-terminated) to the standard error stream, DOS handle 2.
void rt_write_stderr(const char *text);
