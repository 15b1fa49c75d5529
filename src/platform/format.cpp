// rt_format: the few printf conversions the programs use, into a buffer.
#include "platform/runtime.h"

namespace {

// Appends to a bounded buffer, always leaving room for the final NUL.
struct Output {
    char *buffer;
    u16 capacity;
    u16 length;

    void put(char c) {
        if (length + 1 < capacity)
            buffer[length++] = c;
    }
};

const char lower_digits[] = "0123456789abcdef";

// Digits of value in base 10 or 16, padded to width with pad.
void put_number(Output &out, u32 value, bool negative, u16 base, bool upper, u16 width, char pad) {
    const char *digits = upper ? "0123456789ABCDEF" : lower_digits;
    char reversed[12];
    u16 count = 0;
    do {
        reversed[count++] = digits[value % base];
        value /= base;
    } while (value != 0);
    u16 used = static_cast<u16>(count + (negative ? 1 : 0));
    if (negative && pad == '0')
        out.put('-');
    for (; used < width; ++used)
        out.put(pad);
    if (negative && pad != '0')
        out.put('-');
    while (count > 0)
        out.put(reversed[--count]);
}

void put_padded_text(Output &out, const char *text, u16 width) {
    for (u16 length = rt_strlen(text); length < width; ++length)
        out.put(' ');
    while (*text)
        out.put(*text++);
}

} // namespace

void rt_hex_byte(char *digits, u8 value) {
    digits[0] = lower_digits[value >> 4];
    digits[1] = lower_digits[value & 0x0F];
}

u16 rt_format(char *buffer, u16 capacity, const char *format, ...) {
    Output out = {buffer, capacity, 0};
    __builtin_va_list args;
    __builtin_va_start(args, format);
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        ++p;
        char pad = ' ';
        if (*p == '0') {
            pad = '0';
            ++p;
        }
        u16 width = 0;
        while (*p >= '0' && *p <= '9')
            width = static_cast<u16>(width * 10 + (*p++ - '0'));
        switch (*p) {
        case 's':
            put_padded_text(out, __builtin_va_arg(args, const char *), width);
            break;
        case 'c': {
            char one[2] = {static_cast<char>(__builtin_va_arg(args, int)), 0};
            put_padded_text(out, one, width);
            break;
        }
        case 'd': {
            int value = __builtin_va_arg(args, int);
            bool negative = value < 0;
            u32 magnitude = negative ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
            put_number(out, magnitude, negative, 10, false, width, pad);
            break;
        }
        case 'u':
            put_number(out, __builtin_va_arg(args, unsigned), false, 10, false, width, pad);
            break;
        case 'x':
        case 'X':
            put_number(out, __builtin_va_arg(args, unsigned), false, 16, *p == 'X', width, pad);
            break;
        case '%':
            out.put('%');
            break;
        case 0: // a lone % at the end
            --p;
            break;
        default: // unknown: shown as written
            out.put('%');
            out.put(*p);
            break;
        }
    }
    __builtin_va_end(args);
    if (capacity > 0)
        buffer[out.length] = 0;
    return out.length;
}
