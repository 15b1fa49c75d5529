// The inputs of each case: the edge values of its operands' kinds, every
// pair of them for two operands, then a seeded pseudo-random run of values
// of all magnitudes, positive and negative. The seed depends on the case's
// index only, so a run of a few cases gives the same lines as the whole run.
#include "driver.h"

#include "cases.h"

namespace table_test {

namespace {

const u32 byte_edges[] = {0, 1, 2, 0x7F, 0x80, 0x81, 0xFE, 0xFF};
const u32 word_edges[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};
const u32 dword_edges[] = {0,          1,          2,          0x7F,       0x80,       0x7FFF,
                           0x8000,     0xFFFF,     0x10000,    0x12345678, 0x7FFFFFFF, 0x80000000,
                           0x80000001, 0xFFFF0000, 0xFFFFFFFE, 0xFFFFFFFF};
const u16 random_inputs = 40;

template <typename T, u16 n>
constexpr u16 count_of(const T (&)[n]) {
    return n;
}

// xorshift32: cheap, and the same sequence on every build.
struct Random {
    u32 state;

    u32 next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

u16 width_of(Operand kind) {
    switch (kind) {
    case Operand::byte: return 8;
    case Operand::word: return 16;
    case Operand::dword: return 32;
    default: return 0;
    }
}

// For the counts: how many values there are (all of them are the fixed ones).
u16 count_limit(Operand kind) {
    switch (kind) {
    case Operand::count8: return 8;
    case Operand::count16: return 16;
    case Operand::count32: return 32;
    case Operand::small: return 16;
    default: return 0;
    }
}

u16 fixed_count(Operand kind) {
    switch (kind) {
    case Operand::byte: return count_of(byte_edges);
    case Operand::word: return count_of(word_edges);
    case Operand::dword: return count_of(dword_edges);
    default: return count_limit(kind);
    }
}

u32 fixed_value(Operand kind, u16 k) {
    switch (kind) {
    case Operand::byte: return byte_edges[k];
    case Operand::word: return word_edges[k];
    case Operand::dword: return dword_edges[k];
    default: return k;
    }
}

u32 mask_of(u16 bits) {
    return bits >= 32 ? 0xFFFFFFFF : (static_cast<u32>(1) << bits) - 1;
}

// A value of a random number of significant bits, negated (in its width)
// half of the time.
u32 random_value(Operand kind, Random &random) {
    u16 width = width_of(kind);
    if (width == 0)
        return random.next() % count_limit(kind);
    u32 value = random.next();
    u16 bits = static_cast<u16>(1 + random.next() % width);
    value &= mask_of(bits);
    if (random.next() & 1)
        value = (0 - value) & mask_of(width);
    return value;
}

u16 hex_digits(Operand kind) {
    u16 width = width_of(kind);
    return width ? static_cast<u16>(width / 4) : 2;
}

bool allowed(Domain domain, u32 a, u32 b) {
    switch (domain) {
    case Domain::any: return true;
    case Domain::nonzero_b: return b != 0;
    case Domain::signed_division16: return b != 0 && !(a == 0x8000 && b == 0xFFFF);
    case Domain::signed_division32: return b != 0 && !(a == 0x80000000 && b == 0xFFFFFFFF);
    }
    return false;
}

// One output line, built in place.
struct Line {
    char text[96];
    u16 length;

    void add(char c) {
        if (length < sizeof text)
            text[length++] = c;
    }
    void add(const char *s) {
        while (*s)
            add(*s++);
    }
    void add_hex(u32 value, u16 digits) {
        for (u16 k = digits; k > 0; --k)
            add("0123456789ABCDEF"[(value >> (4 * (k - 1))) & 15]);
    }
};

class Runner {
  public:
    explicit Runner(LineSink sink) : sink_(sink) {}

    void run_case(const Case &c, u16 index) {
        Random random{(0x2545F491 ^ (static_cast<u32>(index) * 0x9E3779B9)) | 1};
        u16 fixed_a = fixed_count(c.a);
        if (c.b == Operand::none) {
            for (u16 i = 0; i < fixed_a; ++i)
                emit(c, fixed_value(c.a, i), 0);
            for (u16 k = 0; k < random_inputs; ++k)
                emit(c, random_value(c.a, random), 0);
            return;
        }
        u16 fixed_b = fixed_count(c.b);
        for (u16 i = 0; i < fixed_a; ++i)
            for (u16 j = 0; j < fixed_b; ++j)
                emit(c, fixed_value(c.a, i), fixed_value(c.b, j));
        for (u16 k = 0; k < random_inputs; ++k) {
            u32 a = random_value(c.a, random);
            emit(c, a, random_value(c.b, random));
        }
    }

    void finish() {
        Line line = {};
        line.add("done ");
        line.add_hex(lines_, 8);
        line.add('\n');
        sink_(line.text, line.length);
    }

    u16 lines() const { return lines_; }

  private:
    void emit(const Case &c, u32 a, u32 b) {
        if (!allowed(c.domain, a, b))
            return;
        u32 result = c.run(a, b);
        Line line = {};
        line.add(c.name);
        line.add(' ');
        line.add_hex(a, hex_digits(c.a));
        if (c.b != Operand::none) {
            line.add(' ');
            line.add_hex(b, hex_digits(c.b));
        }
        line.add(" -> ");
        line.add_hex(result, 8);
        line.add('\n');
        sink_(line.text, line.length);
        ++lines_;
    }

    LineSink sink_;
    u16 lines_ = 0; // the table has fewer than 65536 lines
};

bool parse_decimal(const char *text, u16 &value) {
    u16 v = 0;
    if (*text == 0)
        return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        u16 digit = static_cast<u16>(*text - '0');
        if (v > (0xFFFF - digit) / 10)
            return false;
        v = static_cast<u16>(v * 10 + digit);
    }
    value = v;
    return true;
}

} // namespace

u16 run_cases(LineSink sink, u16 first, u16 count) {
    Runner runner(sink);
    for (u16 k = 0; k < count && first + k < case_count; ++k)
        runner.run_case(cases[first + k], static_cast<u16>(first + k));
    runner.finish();
    return runner.lines();
}

bool case_range(int argc, char **argv, u16 &first, u16 &count) {
    first = 0;
    count = case_count;
    if (argc > 1 && !parse_decimal(argv[1], first))
        return false;
    if (argc > 2 && !parse_decimal(argv[2], count))
        return false;
    return argc <= 3;
}

} // namespace table_test
