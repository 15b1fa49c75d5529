// The DOS console's input queue and the bytes DOS delivers for named keys.
#include <algorithm>
#include <cctype>

#include "sim/machine.h"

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
    std::vector<NamedKey> keys = {
        {"Esc", {0x1B}},        {"Enter", {0x0D}},      {"Space", {0x20}},
        {"Tab", {0x09}},        {"Backspace", {0x08}},  {"Up", {0x00, 0x48}},
        {"Down", {0x00, 0x50}}, {"Left", {0x00, 0x4B}}, {"Right", {0x00, 0x4D}},
        {"Home", {0x00, 0x47}}, {"End", {0x00, 0x4F}},  {"PgUp", {0x00, 0x49}},
        {"PgDn", {0x00, 0x51}}, {"Ins", {0x00, 0x52}},  {"Del", {0x00, 0x53}},
    };
    for (int n = 1; n <= 10; ++n)
        keys.push_back({"F" + std::to_string(n), {0x00, uint8_t(0x3B + n - 1)}});
    // Alt+letter: the scan code of the letter's key, by keyboard row.
    const std::pair<const char *, uint8_t> rows[] = {
        {"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
    std::vector<NamedKey> alt;
    for (const auto &[letters, first] : rows)
        for (int k = 0; letters[k]; ++k)
            alt.push_back({std::string("Alt+") + letters[k], {0x00, uint8_t(first + k)}});
    std::sort(alt.begin(), alt.end(),
              [](const NamedKey &a, const NamedKey &b) { return a.name < b.name; });
    keys.insert(keys.end(), alt.begin(), alt.end());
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
