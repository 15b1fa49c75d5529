// The host back end of the platform layer, seen from the program's side and
// from the simulated machine's.
#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "support/machine_fixture.h"

namespace {

using testing_support::BoundMachine;

TEST(HostConsole, CarriageReturnBecomesLineFeedButNoScanCodeIsTouched) {
    BoundMachine pc("cga");
    // Enter, an extended key whose scan code is 0Dh, Enter again, and Ctrl+M.
    pc.keys({0x0D, 0x00, 0x0D, 0x0D, 0x00, 0x48});
    const u8 expected[] = {0x0A, 0x00, 0x0D, 0x0A, 0x00, 0x48};
    for (u8 byte : expected)
        EXPECT_EQ(read_raw_key(), byte);
    EXPECT_THROW(read_raw_key(), sim::KeysExhausted);
}

TEST(HostConsole, EachKeyIsOneDosConsoleRead) {
    BoundMachine pc("cga");
    pc.keys({'a'});
    read_raw_key();
    auto calls = pc.interrupts();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, 0x21);
    EXPECT_EQ(calls[0].in.ax >> 8, 0x08);
}

TEST(HostRuntime, FormatsTheProgramsConversionsAndNeverOverruns) {
    char buffer[8];
    EXPECT_EQ(rt_format(buffer, sizeof buffer, "%02x", 0x0A), 2);
    EXPECT_STREQ(buffer, "0a");
    EXPECT_EQ(rt_format(buffer, sizeof buffer, "reg=%02x", 0x1F), 6);
    EXPECT_STREQ(buffer, "reg=1f");
    EXPECT_EQ(rt_format(buffer, 4, "%s", "overlong"), 3);
    EXPECT_STREQ(buffer, "ove");
}

TEST(HostRuntime, ComparesWholeWordsIgnoringTheCaseOfLettersOnly) {
    EXPECT_TRUE(rt_equal_ignore_case("/cga1", "/CGA1"));
    EXPECT_FALSE(rt_equal_ignore_case("/CGA", "/CGA1"));
    EXPECT_FALSE(rt_equal_ignore_case("/CGA1", "/CGA"));
    EXPECT_FALSE(rt_equal_ignore_case("[", "{")); // not letters: 5Bh and 7Bh differ
}

TEST(HostRuntime, HandsOutOneHeapBlockAtATime) {
    BoundMachine pc("cga");
    void *first = rt_alloc(100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rt_alloc(10), nullptr);
    rt_free(first);
    void *again = rt_alloc(10);
    EXPECT_NE(again, nullptr);
    rt_free(again);
    EXPECT_EQ(simulated::outstanding_heap_blocks(), 0);
}

TEST(HostBios, WrappersPassOneRegisterRecordFromCallToCall) {
    BoundMachine pc("mda");
    bios_set_cursor_shape(0x2B0C);
    auto calls = pc.interrupts();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].in.ax, 0x0F00);
    // AL and BH as the mode read returned them: mode 7, page 0.
    EXPECT_EQ(calls[1].in.ax, 0x0107);
    EXPECT_EQ(calls[1].in.bx >> 8, calls[0].out.bx >> 8);
    EXPECT_EQ(calls[1].in.cx, 0x2B0C);
    EXPECT_EQ(bios_get_cursor_shape(), 0x2B0C);
}

} // namespace
