#include "sim/keyboard/scan_codes.h"

#include <cstring>

namespace sim::scan_code {

uint8_t function_key(int n, Modifier modifier) {
    if (n < 1 || n > 12)
        return 0;
    int m = static_cast<int>(modifier);
    if (n <= 10) {
        static const uint8_t first[4] = {0x3B, 0x54, 0x5E, 0x68};
        return static_cast<uint8_t>(first[m] + n - 1);
    }
    static const uint8_t first11[4] = {0x85, 0x87, 0x89, 0x8B};
    return static_cast<uint8_t>(first11[m] + n - 11);
}

// The letter keys by keyboard row.
uint8_t letter_key(char letter) {
    if (letter >= 'A' && letter <= 'Z')
        letter = static_cast<char>(letter - 'A' + 'a');
    if (letter < 'a' || letter > 'z')
        return 0;
    struct Row {
        const char *letters;
        uint8_t first;
    };
    static const Row rows[] = {
#define LETTER_ROW(letters, first) {letters, first},
#include "sim/keyboard/key_table.def"
    };
    for (const Row &row : rows)
        if (const char *at = std::strchr(row.letters, letter))
            return static_cast<uint8_t>(row.first + (at - row.letters));
    return 0;
}

uint8_t alt_digit_key(char digit) {
    if (digit >= '1' && digit <= '9')
        return static_cast<uint8_t>(0x78 + digit - '1');
    return digit == '0' ? 0x81 : 0;
}

} // namespace sim::scan_code
