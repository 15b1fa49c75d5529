// The window's translation of host key presses into DOS console bytes.
#include <gtest/gtest.h>

#include "host/window.h"

namespace {

using frontend::HostKey;
using frontend::HostKeyPress;

struct KeyCase {
    const char *name;
    HostKeyPress press;
    std::vector<uint8_t> bytes;
};

HostKeyPress ch(char c, bool shift = false, bool ctrl = false, bool alt = false) {
    return {HostKey::Character, c, shift, ctrl, alt};
}
HostKeyPress key(HostKey k, bool shift = false, bool ctrl = false, bool alt = false) {
    return {k, 0, shift, ctrl, alt};
}

class ConsoleBytes : public testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleBytes, AreWhatDosDelivers) {
    EXPECT_EQ(frontend::console_bytes(GetParam().press), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConsoleBytes,
    testing::Values(KeyCase{"letter", ch('a'), {'a'}},
                    KeyCase{"shifted_letter", ch('a', true), {'A'}},
                    KeyCase{"digit", ch('5'), {'5'}},
                    KeyCase{"shifted_digit", ch('5', true), {'%'}},
                    KeyCase{"shifted_slash", ch('/', true), {'?'}},
                    KeyCase{"space", ch(' '), {' '}}, KeyCase{"enter", key(HostKey::Enter), {0x0D}},
                    KeyCase{"escape", key(HostKey::Escape), {0x1B}},
                    KeyCase{"backspace", key(HostKey::Backspace), {0x08}},
                    KeyCase{"tab", key(HostKey::Tab), {0x09}},
                    KeyCase{"shift_tab", key(HostKey::Tab, true), {0x00, 0x0F}},
                    KeyCase{"up", key(HostKey::Up), {0x00, 0x48}},
                    KeyCase{"down", key(HostKey::Down), {0x00, 0x50}},
                    KeyCase{"left", key(HostKey::Left), {0x00, 0x4B}},
                    KeyCase{"right", key(HostKey::Right), {0x00, 0x4D}},
                    KeyCase{"home", key(HostKey::Home), {0x00, 0x47}},
                    KeyCase{"end", key(HostKey::End), {0x00, 0x4F}},
                    KeyCase{"page_up", key(HostKey::PageUp), {0x00, 0x49}},
                    KeyCase{"page_down", key(HostKey::PageDown), {0x00, 0x51}},
                    KeyCase{"insert", key(HostKey::Insert), {0x00, 0x52}},
                    KeyCase{"delete", key(HostKey::Delete), {0x00, 0x53}},
                    KeyCase{"f1", key(HostKey::F1), {0x00, 0x3B}},
                    KeyCase{"f10", key(HostKey::F10), {0x00, 0x44}},
                    KeyCase{"shift_f1", key(HostKey::F1, true), {0x00, 0x54}},
                    KeyCase{"alt_f10", key(HostKey::F10, false, false, true), {0x00, 0x71}},
                    KeyCase{"f12", key(HostKey::F12), {0x00, 0x86}},
                    KeyCase{"alt_q", ch('q', false, false, true), {0x00, 0x10}},
                    KeyCase{"alt_p", ch('p', false, false, true), {0x00, 0x19}},
                    KeyCase{"alt_a", ch('a', false, false, true), {0x00, 0x1E}},
                    KeyCase{"alt_l", ch('l', false, false, true), {0x00, 0x26}},
                    KeyCase{"alt_z", ch('z', false, false, true), {0x00, 0x2C}},
                    KeyCase{"alt_shift_m", ch('m', true, false, true), {0x00, 0x32}},
                    KeyCase{"alt_1", ch('1', false, false, true), {0x00, 0x78}},
                    KeyCase{"alt_0", ch('0', false, false, true), {0x00, 0x81}},
                    KeyCase{"ctrl_a", ch('a', false, true), {0x01}},
                    KeyCase{"ctrl_c", ch('c', false, true), {0x03}},
                    KeyCase{"ctrl_z", ch('z', false, true), {0x1A}},
                    KeyCase{"ctrl_digit_gives_nothing", ch('5', false, true), {}},
                    KeyCase{"alt_sign_gives_nothing", ch('-', false, false, true), {}},
                    KeyCase{"control_character_gives_nothing", ch('\x7F'), {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
