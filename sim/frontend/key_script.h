// Key scripts for the headless runner: words separated by blanks, each a key,
// a raw console byte, a repeat, or a screenshot or dump to take when the
// program next waits for a key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// The most keys a whole script may hold, repeats counted, and the most one
// repeat may ask for: enough for any run a person would type, and small
// enough that no script can make the runner queue more than a few megabytes.
constexpr long max_script_keys = 100000;

struct ScriptItem {
    enum class Kind { Bytes, Shot, Dump };
    Kind kind = Kind::Bytes;
    std::vector<uint8_t> bytes; // Kind::Bytes: what DOS delivers, for one or more keys
    std::string path;           // Kind::Shot and Kind::Dump
};

struct ScriptParse {
    std::vector<ScriptItem> items; // consecutive keys share one Bytes item
    long keys = 0;                 // key words, repeats counted
    std::string bad_word;          // non-empty when a word could not be read
    std::string reason;
};

ScriptParse parse_key_script(const std::string &text);

} // namespace frontend
