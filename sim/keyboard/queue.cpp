// The DOS console's input queue and the bytes DOS delivers for named keys.
#include "sim/keyboard/queue.h"

#include <algorithm>
#include <cctype>

#include "sim/keyboard/scan_codes.h"

namespace sim {

void KeyboardQueue::push_byte(uint8_t byte) {
    bytes_.push_back(byte);
}

void KeyboardQueue::push_bytes(const std::vector<uint8_t> &bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void KeyboardQueue::clear() {
    bytes_.clear();
    head_ = 0;
}

bool KeyboardQueue::empty() const {
    return head_ >= bytes_.size();
}

uint8_t KeyboardQueue::next_byte() {
    if (empty()) {
        clear();
        if (wait_hook)
            wait_hook();
        if (empty())
            throw KeysExhausted{};
    }
    uint8_t byte = bytes_[head_++];
    if (empty())
        clear();
    return byte;
}

namespace {

struct NamedKey {
    std::string name;
    std::string alias; // "" for none
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> key_bytes(int first, int second) {
    if (second < 0)
        return {uint8_t(first)};
    return {uint8_t(first), uint8_t(second)};
}

std::vector<NamedKey> build_key_table() {
    std::vector<NamedKey> keys = {
#define KEY(name, alias, host, browser, first, second) {name, alias, key_bytes(first, second)},
#define SCRIPT_KEY(name, alias, first, second) {name, alias, key_bytes(first, second)},
#include "sim/keyboard/key_table.def"
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys.push_back({std::string("Alt+") + letter, "", {0x00, scan_code::letter_key(letter)}});
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys.push_back({std::string("Ctrl+") + letter, "", {uint8_t(letter - 'A' + 1)}});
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
        if (same_ignoring_case(key.name, name) ||
            (!key.alias.empty() && same_ignoring_case(key.alias, name)))
            return key.bytes;
    return {};
}

std::vector<std::string> named_key_list() {
    std::vector<std::string> names;
    for (const auto &key : key_table())
        names.push_back(key.name);
    return names;
}

std::vector<std::string> named_key_aliases() {
    std::vector<std::string> names;
    for (const auto &key : key_table())
        if (!key.alias.empty())
            names.push_back(key.alias + "=" + key.name);
    return names;
}

} // namespace sim
