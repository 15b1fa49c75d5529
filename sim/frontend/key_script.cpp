#include "sim/frontend/key_script.h"

#include "sim/machine.h"

#include <cctype>
#include <sstream>

namespace frontend {
namespace {

constexpr long max_repeat = 100000;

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

} // namespace

ScriptParse parse_key_script(const std::string &text) {
    ScriptParse result;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        std::string base = word;
        long repeat = 1;
        size_t star = word.rfind('*');
        if (star != std::string::npos && star > 0 && star + 1 < word.size()) {
            std::string count = word.substr(star + 1);
            bool digits = count.size() <= 6;
            for (char c : count)
                digits = digits && std::isdigit(static_cast<unsigned char>(c));
            if (digits) {
                repeat = std::stol(count);
                base = word.substr(0, star);
                if (repeat < 1 || repeat > max_repeat) {
                    result.bad_word = word;
                    result.reason = "a repeat count is 1 to 100000";
                    return result;
                }
            }
        }
        ScriptItem item;
        if (!key_word(base, item, result.reason)) {
            result.bad_word = word;
            return result;
        }
        for (long k = 0; k < repeat; ++k)
            result.items.push_back(item);
    }
    return result;
}

} // namespace frontend
