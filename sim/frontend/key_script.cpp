#include "sim/frontend/key_script.h"

#include "sim/machine.h"

#include <cctype>
#include <sstream>

namespace frontend {
namespace {

bool parse_hex_byte(const std::string &word, uint8_t &byte) {
    if (word.size() != 4 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X'))
        return false;
    if (!std::isxdigit(static_cast<unsigned char>(word[2])) ||
        !std::isxdigit(static_cast<unsigned char>(word[3])))
        return false;
    byte = static_cast<uint8_t>(std::stoi(word.substr(2), nullptr, 16));
    return true;
}

// A single key word (no repeat suffix); false when it names nothing.
bool key_word(const std::string &word, ScriptItem &item, std::string &reason) {
    item = ScriptItem{};
    if (word.rfind("shot:", 0) == 0 || word.rfind("dump:", 0) == 0) {
        item.kind = word[0] == 's' ? ScriptItem::Kind::Shot : ScriptItem::Kind::Dump;
        item.path = word.substr(5);
        if (item.path.empty()) {
            reason = "needs a file name";
            return false;
        }
        return true;
    }
    if (word.size() == 1) {
        item.bytes = {static_cast<uint8_t>(word[0])};
        return true;
    }
    uint8_t byte = 0;
    if (word.rfind("0x", 0) == 0 || word.rfind("0X", 0) == 0) {
        if (!parse_hex_byte(word, byte)) {
            reason = "a raw byte is 0x and two hexadecimal digits";
            return false;
        }
        item.bytes = {byte};
        return true;
    }
    item.bytes = sim::named_key_bytes(word);
    if (item.bytes.empty()) {
        reason = "unknown key name";
        return false;
    }
    return true;
}

// A repeat suffix: everything after the last '*' is decimal digits. Returns
// false when the word has none; count is 0 when the digits are out of range.
bool repeat_suffix(const std::string &word, std::string &base, long &count) {
    size_t star = word.rfind('*');
    if (star == std::string::npos || star == 0 || star + 1 == word.size())
        return false;
    long value = 0;
    for (size_t k = star + 1; k < word.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(word[k])))
            return false;
        if (value <= max_script_keys)
            value = 10 * value + (word[k] - '0');
    }
    count = value > max_script_keys ? 0 : value;
    base = word.substr(0, star);
    return true;
}

} // namespace

ScriptParse parse_key_script(const std::string &text) {
    ScriptParse result;
    std::istringstream words(text);
    std::string word;
    auto refuse = [&](const std::string &reason) {
        result.bad_word = word;
        result.reason = reason;
        result.items.clear();
        return result;
    };
    while (words >> word) {
        std::string base = word;
        long repeat = 1;
        if (repeat_suffix(word, base, repeat) && repeat == 0)
            return refuse("a repeat count is 1 to " + std::to_string(max_script_keys));
        ScriptItem item;
        std::string reason;
        if (!key_word(base, item, reason))
            return refuse(reason);
        if (repeat > max_script_keys - result.keys)
            return refuse("a key script holds at most " + std::to_string(max_script_keys) +
                          " keys, repeats counted");
        result.keys += repeat;
        if (item.kind != ScriptItem::Kind::Bytes) {
            for (long k = 0; k < repeat; ++k)
                result.items.push_back(item);
            continue;
        }
        if (result.items.empty() || result.items.back().kind != ScriptItem::Kind::Bytes)
            result.items.push_back(ScriptItem{});
        std::vector<uint8_t> &bytes = result.items.back().bytes;
        for (long k = 0; k < repeat; ++k)
            bytes.insert(bytes.end(), item.bytes.begin(), item.bytes.end());
    }
    return result;
}

} // namespace frontend
