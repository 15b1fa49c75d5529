// rt_strlen and rt_equal_ignore_case, shared by both back ends, against the
// C library: tabled edge cases and a seeded sweep of strings and their
// case-changed, shortened and altered copies.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>

#include "platform/runtime.h"

namespace {

bool c_library_equal_ignore_case(const std::string &a, const std::string &b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0; // the C locale folds A-Z alone
}

struct ComparisonCase {
    const char *a;
    const char *b;
    bool equal;
};

TEST(RuntimeStrings, ComparisonFoldsOnlyTheLettersAToZ) {
    const ComparisonCase cases[] = {
        {"/cga1", "/CGA1", true},
        {"/CGA", "/CGA1", false},
        {"/CGA1", "/CGA", false},
        {"", "", true},
        {"", "a", false},
        {"/mda", "/MdA", true},
        // The neighbours of the letters differ from them by the case bit too.
        {"[", "{", false},
        {"@", "`", false},
        {"]", "}", false},
        {"^", "~", false},
        {"_", "\x7f", false},
        {"Z", "z", true},
        {"A", "a", true},
        {"\xe0", "\xc0", false},
        {"\xff", "\xdf", false},
        {"\xe9", "\xe9", true},
    };
    for (const ComparisonCase &c : cases) {
        EXPECT_EQ(rt_equal_ignore_case(c.a, c.b), c.equal ? 1 : 0) << c.a << " / " << c.b;
        EXPECT_EQ(c_library_equal_ignore_case(c.a, c.b), c.equal) << "the table itself";
    }
}

TEST(RuntimeStrings, LengthOfEveryByteAndOfLongStrings) {
    for (int byte = 1; byte <= 0xFF; ++byte) {
        std::string text(3, char(byte));
        EXPECT_EQ(rt_strlen(text.c_str()), 3u) << "byte " << byte;
    }
    EXPECT_EQ(rt_strlen(""), 0u);
    std::string long_text(40000, 'x');
    EXPECT_EQ(rt_strlen(long_text.c_str()), 40000u);
}

std::string random_word(std::mt19937 &random) {
    // Letters of both cases, their neighbours, digits, and bytes above 7Fh.
    static const std::string alphabet = "abcxyzABCXYZ@[`{]}^~_/0129\x7f\x80\xc0\xe0\xff";
    std::string word(random() % 12, ' ');
    for (char &c : word)
        c = alphabet[random() % alphabet.size()];
    return word;
}

std::string variant_of(std::mt19937 &random, std::string word) {
    switch (random() % 4) {
    case 0: // another case for every letter
        for (char &c : word)
            if (std::isalpha(static_cast<unsigned char>(c)) && (c & 0x80) == 0 && random() % 2)
                c = char(c ^ 0x20);
        return word;
    case 1: // shorter or longer
        return random() % 2 && !word.empty() ? word.substr(0, word.size() - 1) : word + "A";
    case 2: // one byte flipped in its case bit, letter or not
        if (!word.empty())
            word[random() % word.size()] ^= 0x20;
        return word;
    default:
        return random_word(random);
    }
}

TEST(RuntimeStrings, SeededSweepMatchesTheCLibrary) {
    std::mt19937 random(0x5EED);
    int equal_pairs = 0;
    for (int round = 0; round < 50000; ++round) {
        std::string a = random_word(random);
        std::string b = variant_of(random, a);
        ASSERT_EQ(rt_strlen(a.c_str()), std::strlen(a.c_str()));
        bool expected = c_library_equal_ignore_case(a, b);
        ASSERT_EQ(rt_equal_ignore_case(a.c_str(), b.c_str()), expected ? 1 : 0)
            << "\"" << a << "\" / \"" << b << "\"";
        ASSERT_EQ(rt_equal_ignore_case(b.c_str(), a.c_str()), expected ? 1 : 0);
        equal_pairs += expected;
    }
    EXPECT_GT(equal_pairs, 10000) << "the sweep must try many equal pairs, not only different ones";
}

} // namespace
