// rt_format, the one formatter of both back ends, against the C library's
// vsnprintf: the formats the programs use, the conversions, flags and widths
// the runtime promises, truncation at every capacity, and a seeded sweep of
// generated formats. A fault shows here without running the DOS build.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace {

constexpr size_t buffer_size = 96;
constexpr char untouched = '\x5A';

struct Formatted {
    std::string text; // the whole buffer, so a write past the capacity shows
    int returned;
};

std::string shown(const char *format) {
    return std::string("format \"") + format + "\"";
}

int c_format(char *buffer, size_t capacity, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer, capacity, format, args);
    va_end(args);
    return written;
}

template <typename... Args> Formatted with_runtime(u16 capacity, const char *format, Args... args) {
    std::string buffer(buffer_size, untouched);
    int returned = rt_format(buffer.data(), capacity, format, args...);
    return {buffer, returned};
}

// What rt_format must give: the C library's text, and the count of characters
// stored (not the count that would have been written).
template <typename... Args>
Formatted with_c_library(u16 capacity, const char *format, Args... args) {
    std::string buffer(buffer_size, untouched);
    int full = c_format(buffer.data(), capacity, format, args...);
    int stored = capacity == 0 ? 0 : std::min(full, capacity - 1);
    return {buffer, stored};
}

template <typename... Args>
::testing::AssertionResult formats_like_c(u16 capacity, const char *format, Args... args) {
    Formatted got = with_runtime(capacity, format, args...);
    Formatted want = with_c_library(capacity, format, args...);
    if (got.text == want.text && got.returned == want.returned)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << shown(format) << " capacity " << capacity << ": \"" << got.text.c_str()
           << "\" returned " << got.returned << ", C library \"" << want.text.c_str()
           << "\" returned " << want.returned
           << (got.text != want.text && got.text.c_str() == want.text.c_str()
                   ? " (bytes after the text differ)"
                   : "");
}

TEST(RuntimeFormat, TheProgramsFormatsForEveryByteValue) {
    for (const char *format : {"%02x", "Control reg=%02x", "Colour reg= %02x"})
        for (int value = 0; value <= 0xFF; ++value)
            ASSERT_TRUE(formats_like_c(3 + 16, format, value));
    // The attribute grid's cells hold exactly two digits and the NUL.
    for (int value = 0; value <= 0xFF; ++value)
        ASSERT_TRUE(formats_like_c(3, "%02x", value));
}

struct NumberCase {
    const char *format;
    long long value; // passed as int for %d, as unsigned otherwise
};

TEST(RuntimeFormat, NumbersWithWidthsAndZeroPadding) {
    const char *formats[] = {"%d",   "%5d",  "%05d", "%1d",  "%012d", "%u",   "%7u",
                             "%07u", "%x",   "%2x",  "%02x", "%04x",  "%08x", "%X",
                             "%2X",  "%04X", "%0d",  "%00x", "%10u",  "%020X"};
    const long long values[] = {0,          1,       -1,      9,          10,
                                15,         16,      255,     256,        -42,
                                4095,       65535,   65536,   -65536,     123456789,
                                -123456789, INT_MAX, INT_MIN, 0x7FFFFFFF, 0xDEADBEEF};
    for (const char *format : formats)
        for (long long value : values) {
            bool is_signed = std::string(format).back() == 'd';
            if (is_signed)
                ASSERT_TRUE(formats_like_c(buffer_size, format, int(value)));
            else
                ASSERT_TRUE(formats_like_c(buffer_size, format, unsigned(value)));
        }
}

TEST(RuntimeFormat, TextCharactersAndPercent) {
    for (const char *format : {"%s", "[%s]", "%6s", "%06s", "%1s", "%s%s"})
        for (const char *text : {"", "a", "ab", "seven!!", "twelve chars", "\xb0\xb1\xdb"})
            ASSERT_TRUE(formats_like_c(buffer_size, format, text, text));
    for (const char *format : {"%c", "%3c", "%03c", "<%c>"})
        for (int c : {int('A'), int('z'), int(' '), int('%'), 0x01, 0x7F, 0x80, 0xDB, 0xFF})
            ASSERT_TRUE(formats_like_c(buffer_size, format, c));
    for (const char *format : {"%%", "100%%", "%%%%", "%%d", "a%%b%%c"})
        ASSERT_TRUE(formats_like_c(buffer_size, format));
}

TEST(RuntimeFormat, TruncatesAtEveryCapacityAndNeverWritesPastIt) {
    const char *format = "Control reg=%02x %s %d|%5u";
    for (u16 capacity = 0; capacity <= 48; ++capacity)
        ASSERT_TRUE(formats_like_c(capacity, format, 0x2E, "text", -1234, 77u));
}

// What the runtime does with formats the C library leaves undefined: the
// DOS build's probe (test/dos) expects the same texts from TAVIR's runtime.
struct OwnRuleCase {
    const char *format;
    const char *expected;
};

TEST(RuntimeFormat, UnknownConversionsShowAsWrittenAndALoneTrailingPercentIsDropped) {
    const OwnRuleCase cases[] = {
        {"%-]", "%-]"},  {"[%q]", "[%q]"},  {"%ld", "%ld"}, {"%5z", "%z"},
        {"end%", "end"}, {"end%05", "end"}, {"%", ""},      {"a%%%", "a%"},
    };
    for (const OwnRuleCase &c : cases) {
        char buffer[32];
        u16 returned = rt_format(buffer, sizeof buffer, c.format);
        EXPECT_STREQ(buffer, c.expected) << shown(c.format);
        EXPECT_EQ(returned, std::string(c.expected).size()) << shown(c.format);
    }
}

// One generated argument; its conversion decides how it is passed.
struct Argument {
    char conversion;
    int number;
    std::string text;
};

template <typename... Args>
::testing::AssertionResult pass_arguments(u16 capacity, const std::string &format,
                                          const std::vector<Argument> &arguments, Args... so_far) {
    constexpr size_t taken = sizeof...(Args);
    if constexpr (taken < 4) {
        if (taken < arguments.size()) {
            const Argument &next = arguments[taken];
            switch (next.conversion) {
            case 's':
                return pass_arguments(capacity, format, arguments, so_far..., next.text.c_str());
            case 'u':
            case 'x':
            case 'X':
                return pass_arguments(capacity, format, arguments, so_far...,
                                      static_cast<unsigned>(next.number));
            default: // d, c
                return pass_arguments(capacity, format, arguments, so_far..., next.number);
            }
        }
    }
    return formats_like_c(capacity, format.c_str(), so_far...);
}

std::string random_text(std::mt19937 &random, size_t longest) {
    std::uniform_int_distribution<int> byte(1, 255);
    std::string text(std::uniform_int_distribution<size_t>(0, longest)(random), ' ');
    for (char &c : text) {
        do
            c = char(byte(random));
        while (c == '%');
    }
    return text;
}

int random_number(std::mt19937 &random) {
    switch (random() % 4) {
    case 0:
        return int(random() % 256); // a register byte, as the programs pass them
    case 1:
        return int(random() % 65536);
    case 2:
        return -int(random() % 100000);
    default:
        return int(random());
    }
}

TEST(RuntimeFormat, SeededSweepOfGeneratedFormatsMatchesTheCLibrary) {
    std::mt19937 random(0x7A51);
    const char conversions[] = "sdcuxX";
    for (int round = 0; round < 20000; ++round) {
        std::string format = random_text(random, 6);
        std::vector<Argument> arguments;
        size_t count = random() % 5;
        for (size_t k = 0; k < count; ++k) {
            if (random() % 8 == 0) {
                format += "%%";
            } else {
                Argument argument{conversions[random() % 6], random_number(random),
                                  random_text(random, 12)};
                if (argument.conversion == 'c')
                    argument.number = 1 + int(random() % 255); // NUL ends the runtime's text
                format += '%';
                if (random() % 3 == 0)
                    format += '0';
                if (random() % 2 == 0)
                    format += std::to_string(random() % 24);
                format += argument.conversion;
                arguments.push_back(argument);
            }
            format += random_text(random, 4);
        }
        u16 capacity = u16(random() % 3 == 0 ? random() % 40 : buffer_size);
        ASSERT_TRUE(pass_arguments(capacity, format, arguments)) << "round " << round;
    }
}

} // namespace
