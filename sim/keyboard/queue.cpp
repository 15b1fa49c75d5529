// The DOS console's input queue and the bytes DOS delivers for named keys.
#include "sim/keyboard/queue.h"

#include <algorithm>
#include <cctype>

#include "sim/keyboard/scan_codes.h"

namespace sim {

void KeyboardQueue::push_byte(uint8_t byte) {
    items_.push_back({false, byte, nullptr});
}

void KeyboardQueue::push_bytes(const std::vector<uint8_t> &bytes) {
    for (uint8_t byte : bytes)
        push_byte(byte);
}

void KeyboardQueue::push_action(std::function<void()> action) {
    items_.push_back({true, 0, std::move(action)});
}

void KeyboardQueue::clear() {
    items_.clear();
    head_ = 0;
}

bool KeyboardQueue::empty() const {
    return head_ >= items_.size();
}

uint8_t KeyboardQueue::next_byte() {
    for (;;) {
        while (head_ < items_.size()) {
            Item item = std::move(items_[head_++]);
            if (head_ == items_.size()) {
                items_.clear();
                head_ = 0;
            }
            if (!item.is_action)
                return item.byte;
            if (item.action)
                item.action(); // may queue more
        }
        if (!wait_hook)
            throw KeysExhausted{};
        wait_hook();
        if (empty())
            throw KeysExhausted{};
    }
}

namespace {

struct NamedKey {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<NamedKey> build_key_table() {
    using namespace scan_code;
    std::vector<NamedKey> keys = {
        {"Esc", {0x1B}},         {"Enter", {0x0D}},       {"Space", {0x20}},
        {"Tab", {0x09}},         {"Backspace", {0x08}},   {"Up", {0x00, kUp}},
        {"Down", {0x00, kDown}}, {"Left", {0x00, kLeft}}, {"Right", {0x00, kRight}},
        {"Home", {0x00, kHome}}, {"End", {0x00, kEnd}},   {"PgUp", {0x00, kPgUp}},
        {"PgDn", {0x00, kPgDn}}, {"Ins", {0x00, kIns}},   {"Del", {0x00, kDel}},
    };
    for (int n = 1; n <= 10; ++n)
        keys.push_back({std::string("F").append(std::to_string(n)), {0x00, function_key(n)}});
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys.push_back({std::string("Alt+") + letter, {0x00, letter_key(letter)}});
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys.push_back({std::string("Ctrl+") + letter, {uint8_t(letter - 'A' + 1)}});
    return keys;
}

const std::vector<NamedKey> &key_table() {
    static const std::vector<NamedKey> table = build_key_table();
    return table;
}

bool same_ignoring_case(const std::string &a, const std::string &b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

std::vector<uint8_t> named_key_bytes(const std::string &name) {
    for (const auto &key : key_table())
        if (key.name == name)
            return key.bytes;
    for (const auto &key : key_table())
        if (same_ignoring_case(key.name, name))
            return key.bytes;
    return {};
}

std::vector<std::string> named_key_list() {
    std::vector<std::string> names;
    for (const auto &key : key_table())
        names.push_back(key.name);
    return names;
}

} // namespace sim
