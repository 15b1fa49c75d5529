// String length and the whole-word, letter-case-blind comparison.
#include "platform/runtime.h"

u16 rt_strlen(const char *text) {
    u16 length = 0;
    while (text[length])
        ++length;
    return length;
}

namespace {
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
} // namespace

int rt_equal_ignore_case(const char *a, const char *b) {
    for (;; ++a, ++b) {
        if (upper(*a) != upper(*b))
            return 0;
        if (*a == 0)
            return 1;
    }
}
