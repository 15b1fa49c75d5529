// The DOS console queue and the named keys.
#include <gtest/gtest.h>
#include <set>

#include "sim/machine.h"

namespace {

TEST(KeyboardQueue, GivesItsBytesInOrderThenAsksTheWaitHook) {
    sim::KeyboardQueue queue;
    int waits = 0;
    queue.push_byte('a');
    queue.push_bytes({'b', 'c'});
    queue.wait_hook = [&] {
        if (++waits == 1)
            queue.push_bytes({'q'});
    };
    EXPECT_EQ(queue.next_byte(), 'a');
    EXPECT_EQ(queue.next_byte(), 'b');
    EXPECT_EQ(queue.next_byte(), 'c');
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.next_byte(), 'q');
    EXPECT_EQ(waits, 1);
    // A hook that pushes nothing ends the run.
    EXPECT_THROW(queue.next_byte(), sim::KeysExhausted);
    EXPECT_EQ(waits, 2);
    queue.push_bytes({'x', 'y'});
    queue.clear();
    EXPECT_TRUE(queue.empty());
}

struct KeyCase {
    const char *name;
    std::vector<uint8_t> bytes;
};

class NamedKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NamedKey, GivesTheBytesDosDelivers) {
    EXPECT_EQ(sim::named_key_bytes(GetParam().name), GetParam().bytes) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NamedKey,
    ::testing::Values(
        KeyCase{"Esc", {0x1B}}, KeyCase{"Enter", {0x0D}}, KeyCase{"Space", {0x20}},
        KeyCase{"Tab", {0x09}}, KeyCase{"Backspace", {0x08}}, KeyCase{"Up", {0x00, 0x48}},
        KeyCase{"Down", {0x00, 0x50}}, KeyCase{"Left", {0x00, 0x4B}},
        KeyCase{"Right", {0x00, 0x4D}}, KeyCase{"Home", {0x00, 0x47}}, KeyCase{"End", {0x00, 0x4F}},
        KeyCase{"PgUp", {0x00, 0x49}}, KeyCase{"PgDn", {0x00, 0x51}}, KeyCase{"Ins", {0x00, 0x52}},
        KeyCase{"Del", {0x00, 0x53}}, KeyCase{"F1", {0x00, 0x3B}}, KeyCase{"F10", {0x00, 0x44}},
        KeyCase{"Alt+Q", {0x00, 0x10}}, KeyCase{"Alt+P", {0x00, 0x19}},
        KeyCase{"Alt+A", {0x00, 0x1E}}, KeyCase{"Alt+L", {0x00, 0x26}},
        KeyCase{"Alt+Z", {0x00, 0x2C}}, KeyCase{"Alt+B", {0x00, 0x30}},
        KeyCase{"Alt+M", {0x00, 0x32}}, KeyCase{"Ctrl+A", {0x01}}, KeyCase{"Ctrl+C", {0x03}},
        KeyCase{"Ctrl+Z", {0x1A}}, KeyCase{"esc", {0x1B}}, KeyCase{"PGUP", {0x00, 0x49}},
        KeyCase{"alt+b", {0x00, 0x30}}, KeyCase{"f11", {}}, KeyCase{"Alt+1", {}}, KeyCase{"", {}},
        // The aliases, in any letter case.
        KeyCase{"Escape", {0x1B}}, KeyCase{"Return", {0x0D}}, KeyCase{"PageUp", {0x00, 0x49}},
        KeyCase{"pagedown", {0x00, 0x51}}, KeyCase{"Insert", {0x00, 0x52}},
        KeyCase{"DELETE", {0x00, 0x53}}, KeyCase{"Page", {}}, KeyCase{"Escape2", {}}));

TEST(NamedKeyList, NamesEveryKeyOnceAndEachNameWorks) {
    auto names = sim::named_key_list();
    EXPECT_EQ(names.size(), 15u + 10u + 26u + 26u);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    for (const auto &name : names)
        EXPECT_FALSE(sim::named_key_bytes(name).empty()) << name;
}

} // namespace
