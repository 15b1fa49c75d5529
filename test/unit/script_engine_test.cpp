// The key script engine as the program's key reads see it: what each read
// gets, what has run by then and how much machine time has passed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script_engine.h"
#include "sim/machine.h"

namespace {

using frontend::ScriptEngine;

TEST(ScriptEngine, RunsEachActionAtTheReadThatReachesItAndGivesKeysOneAtATime) {
    sim::Machine machine(sim::MachineOptions{"cga"});
    ScriptEngine engine(machine);
    engine.set_key_interval_ms(0);
    std::vector<std::string> seen;
    engine.add_key({'a'});
    engine.add_action([&] { seen.push_back("first"); });
    engine.add_action([&] {
        seen.push_back("second");
        engine.add_key({'z'}); // an action may add to the script, after what is there
        engine.add_action([&] { seen.push_back("after z"); });
    });
    engine.add_keys({'b', 0x00, 0x48}, {1, 2});
    engine.add_action([&] { seen.push_back("last"); });

    sim::KeyboardQueue &queue = machine.keyboard();
    EXPECT_EQ(queue.next_byte(), 'a');
    EXPECT_TRUE(queue.empty()); // only the key asked for is queued
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(queue.next_byte(), 'b');
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(queue.next_byte(), 0x00);
    EXPECT_FALSE(queue.empty()); // an extended key's two bytes come together
    EXPECT_EQ(queue.next_byte(), 0x48);
    EXPECT_EQ(queue.next_byte(), 'z');
    EXPECT_EQ(seen.back(), "last");
    EXPECT_FALSE(engine.spent());
    // An action left at the end runs before the run is found out of keys.
    EXPECT_THROW(queue.next_byte(), sim::KeysExhausted);
    EXPECT_EQ(seen.back(), "after z");
    EXPECT_TRUE(engine.spent());
}

// Before each key (not each byte) the program waits the key interval, in
// frames of the adapter showing the mode; a wait's frames pass on top.
TEST(ScriptEngine, LetsTheKeyIntervalPassBeforeEachKey) {
    struct Case {
        const char *machine;
        long interval_ms;
        uint64_t frames_before_each_key;
    } cases[] = {
        {"cga", 0, 0},    {"cga", 300, 18}, // 59.92 Hz
        {"mda", 300, 15},                   // 49.82 Hz
        {"vga", 300, 21},                   // 70.09 Hz
        {"cga", 1, 1},                      // never less than a frame
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.interval_ms) + " ms");
        sim::Machine machine(sim::MachineOptions{c.machine});
        ScriptEngine engine(machine);
        engine.set_key_interval_ms(c.interval_ms);
        engine.add_key({'1'});
        engine.add_key({0x00, 0x50});
        engine.add_wait(7);
        engine.add_key({'2'});
        sim::KeyboardQueue &queue = machine.keyboard();
        std::vector<uint64_t> at;
        uint64_t start = machine.frame_number();
        for (int k = 0; k < 4; ++k) {
            queue.next_byte();
            at.push_back(machine.frame_number() - start);
        }
        uint64_t n = c.frames_before_each_key;
        EXPECT_EQ(at, (std::vector<uint64_t>{n, 2 * n, 2 * n, 3 * n + 7}));
    }
}

// A run that is to end (the window closed during a wait) drops the rest of
// the script and gets no key at that read; what follows a spent script gives
// the keys after it.
TEST(ScriptEngine, DropsTheRestWhenThePacerEndsTheRunAndThenAsksWhatFollows) {
    sim::Machine machine(sim::MachineOptions{"cga"});
    ScriptEngine engine(machine);
    engine.set_key_interval_ms(0);
    bool open = true;
    long paced = 0;
    engine.set_pacer([&](sim::Machine &, long frames) {
        paced += frames;
        return open;
    });
    int asked = 0;
    engine.set_then([&] {
        if (++asked == 1)
            machine.keyboard().push_byte('w');
    });
    bool ran = false;
    engine.add_wait(5);
    engine.add_key({'k'});
    engine.add_wait(3);
    engine.add_action([&] { ran = true; });
    engine.add_key({'n'});

    sim::KeyboardQueue &queue = machine.keyboard();
    EXPECT_EQ(queue.next_byte(), 'k');
    EXPECT_EQ(paced, 5);
    open = false;
    EXPECT_THROW(queue.next_byte(), sim::KeysExhausted); // the wait ended the run
    EXPECT_EQ(paced, 8);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(engine.spent());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(queue.next_byte(), 'w');
    EXPECT_THROW(queue.next_byte(), sim::KeysExhausted);
    EXPECT_EQ(asked, 2);
}

} // namespace
