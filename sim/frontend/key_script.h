// Key scripts for the headless runner: words separated by blanks, each a key,
// a raw console byte, a repeat, or a screenshot or dump to take when the
// program next waits for a key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

struct ScriptItem {
    enum class Kind { Bytes, Shot, Dump };
    Kind kind = Kind::Bytes;
    std::vector<uint8_t> bytes; // Kind::Bytes: what DOS delivers for the key
    std::string path;           // Kind::Shot and Kind::Dump
};

struct ScriptParse {
    std::vector<ScriptItem> items;
    std::string bad_word; // non-empty when a word could not be read
    std::string reason;
};

ScriptParse parse_key_script(const std::string &text);

} // namespace frontend
