#include "host/key_script.h"

#include "host/suggestion.h"
#include "sim/machine.h"

#include <cctype>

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

// wait:N, N frames from 1 to the script's bound, in decimal digits.
bool wait_word(const std::string &word, ScriptItem &item, std::string &reason) {
    item.kind = ScriptItem::Kind::Wait;
    std::string digits = word.substr(5);
    long frames = 0;
    bool ok = !digits.empty();
    for (char c : digits) {
        ok = ok && std::isdigit(static_cast<unsigned char>(c));
        if (ok && frames <= max_script_wait_frames)
            frames = 10 * frames + (c - '0');
    }
    if (!ok || frames < 1 || frames > max_script_wait_frames) {
        reason = digits.empty() ? "needs a number of frames"
                                : "a wait is 1 to " + std::to_string(max_script_wait_frames) +
                                      " frames, in decimal digits";
        return false;
    }
    item.frames = frames;
    return true;
}

// A single key word (no repeat suffix); false when it names nothing.
bool key_word(const std::string &word, ScriptItem &item, std::string &reason) {
    item = ScriptItem{};
    if (word.rfind("wait:", 0) == 0)
        return wait_word(word, item, reason);
    if (word.rfind("shot:", 0) == 0 || word.rfind("dump:", 0) == 0) {
        item.kind = word[0] == 's' ? ScriptItem::Kind::Shot : ScriptItem::Kind::Dump;
        item.path = word.substr(5);
        if (item.path.empty()) {
            reason = "needs a file name";
            return false;
        }
        // A NUL would cut the name where the system reads it; no other
        // control byte belongs in a file name typed as a key word either.
        for (unsigned char c : item.path)
            if (c < 0x20 || c == 0x7F) {
                static const char digits[] = "0123456789ABCDEF";
                reason = std::string("a file name may not hold the control byte \\x") +
                         digits[c >> 4] + digits[c & 15];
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
        std::vector<std::string> names = sim::named_key_list();
        for (const std::string &alias : sim::named_key_aliases())
            names.push_back(alias.substr(0, alias.find('=')));
        reason = "unknown key name" + did_you_mean(word, names);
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

// The blanks that separate words, as the C locale's isspace has them.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool KeyScriptReader::refuse(const std::string &reason) {
    result_.bad_word = word_;
    result_.reason = reason;
    result_.line = !by_lines_ ? 0 : word_.empty() ? line_ : word_line_;
    result_.items.clear();
    result_.items.shrink_to_fit();
    word_.clear();
    return false;
}

bool KeyScriptReader::feed(std::string_view text) {
    if (refused())
        return false;
    for (char c : text) {
        if (++bytes_ > max_script_bytes) {
            word_.clear();
            return refuse("a key script holds at most " + std::to_string(max_script_bytes) +
                          " bytes");
        }
        // A line ends at LF, CR or CR LF, as the files of any system end them.
        bool line_end = c == '\r' || (c == '\n' && !after_cr_);
        after_cr_ = c == '\r';
        if (in_comment_) {
            in_comment_ = !line_end && c != '\n';
            line_ += line_end;
            continue;
        }
        if (by_lines_ && c == '#' && word_.empty()) {
            in_comment_ = true;
            continue;
        }
        if (!is_blank(c)) {
            if (word_.empty())
                word_line_ = line_;
            word_ += c;
            if (word_.size() > max_word_bytes)
                return refuse("a key word is at most " + std::to_string(max_word_bytes) + " bytes");
            continue;
        }
        if (!word_.empty() && !take_word())
            return false;
        line_ += line_end;
    }
    return true;
}

void KeyScriptReader::begin_file_source() {
    by_lines_ = true;
    in_comment_ = false;
    after_cr_ = false;
    line_ = 1;
}

bool KeyScriptReader::end_source() {
    if (refused())
        return false;
    bool taken = word_.empty() || take_word();
    by_lines_ = false;
    in_comment_ = false;
    return taken;
}

bool KeyScriptReader::take_word() {
    std::string base = word_;
    long repeat = 1;
    if (repeat_suffix(word_, base, repeat) && repeat == 0)
        return refuse("a repeat count is 1 to " + std::to_string(max_script_keys));
    ScriptItem item;
    std::string reason;
    if (!key_word(base, item, reason))
        return refuse(reason);
    if (item.kind == ScriptItem::Kind::Wait) {
        if (item.frames * repeat > max_script_wait_frames - result_.wait_frames)
            return refuse("the waits of a key script let at most " +
                          std::to_string(max_script_wait_frames) + " frames pass in all");
        word_.clear();
        result_.wait_frames += item.frames * repeat;
        if (!result_.items.empty() && result_.items.back().kind == ScriptItem::Kind::Wait)
            result_.items.back().frames += item.frames * repeat;
        else {
            item.frames *= repeat;
            result_.items.push_back(item);
        }
        return true;
    }
    if (repeat > max_script_keys - result_.keys)
        return refuse("a key script holds at most " + std::to_string(max_script_keys) +
                      " keys, repeats counted");
    // Each copy would name the same file again (and take memory for its name).
    if (item.writes_file() && repeat > 1)
        return refuse("a screenshot or dump is not repeated: each names its own file");
    word_.clear();
    result_.keys += repeat;
    if (item.writes_file()) {
        result_.items.push_back(item);
        return true;
    }
    if (result_.items.empty() || result_.items.back().kind != ScriptItem::Kind::Bytes)
        result_.items.push_back(ScriptItem{});
    ScriptItem &keys = result_.items.back();
    for (long k = 0; k < repeat; ++k) {
        keys.bytes.insert(keys.bytes.end(), item.bytes.begin(), item.bytes.end());
        keys.key_sizes.push_back(static_cast<uint8_t>(item.bytes.size()));
    }
    return true;
}

ScriptParse parse_key_script(const std::string &text) {
    KeyScriptReader reader;
    if (reader.feed(text))
        reader.end_source();
    return reader.result();
}

} // namespace frontend
