// Key scripts for the headless runner: words separated by blanks, each a key,
// a raw console byte, a repeat, a screenshot or dump to take when the
// program next waits for a key, or frames to let pass there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

// The most keys a whole script may hold, repeats counted, and the most one
// repeat may ask for: enough for any run a person would type, and small
// enough that no script can make the runner queue more than a few megabytes.
constexpr long max_script_keys = 100000;

// The most text a run reads as its key script, every --keys and --key-file
// together, and the longest word (shot: or dump: and a path as long as Linux
// allows one): a file, device or pipe is read no further than this.
constexpr size_t max_script_bytes = 4u << 20;
constexpr size_t max_word_bytes = 4096 + 16;

// The most frames the waits (wait:N) of a whole script let pass, repeats
// counted: about half an hour of the CGA's or the MDA's frames, so that no
// script can keep a recording run going for days.
constexpr long max_script_wait_frames = 100000;

struct ScriptItem {
    enum class Kind { Bytes, Shot, Dump, Wait };
    Kind kind = Kind::Bytes;
    std::vector<uint8_t> bytes;     // Kind::Bytes: what DOS delivers, for one or more keys
    std::vector<uint8_t> key_sizes; // Kind::Bytes: each key's share of `bytes`, in order
    std::string path;               // Kind::Shot and Kind::Dump
    long frames = 0;                // Kind::Wait: frames of the shown adapter, no key given

    bool writes_file() const { return kind == Kind::Shot || kind == Kind::Dump; }
};

struct ScriptParse {
    std::vector<ScriptItem> items; // consecutive keys share one Bytes item
    long keys = 0;                 // key words, repeats counted
    long wait_frames = 0;          // the frames of every wait, repeats counted
    // When the script is refused, reason says why and bad_word is the word
    // refused (as much of it as was read); bad_word is empty when the script
    // as a whole is over max_script_bytes.
    std::string bad_word;
    std::string reason;
    long line = 0; // the bad word's line in a source read with lines (a key file), else 0
};

// A key script read in pieces as they come, from any number of sources, so
// that reading can stop as soon as the script is refused.
class KeyScriptReader {
  public:
    // Takes the next piece of text; false once the script is refused.
    bool feed(std::string_view text);
    // The start of a source read by lines (a key file): '#' at the start of a
    // word makes the rest of the line a comment, and a refusal names the line.
    void begin_file_source();
    // The end of one source (a --keys value, a key file): its last word ends.
    bool end_source();
    bool refused() const { return !result_.reason.empty(); }
    const ScriptParse &result() const { return result_; }

  private:
    bool take_word();
    bool refuse(const std::string &reason);

    std::string word_;
    size_t bytes_ = 0;
    bool by_lines_ = false;
    bool in_comment_ = false;
    bool after_cr_ = false; // a CR ends a line, and an LF right after it is the same end
    long line_ = 0;         // of the source read by lines
    long word_line_ = 0;    // where word_ started
    ScriptParse result_;
};

ScriptParse parse_key_script(const std::string &text);

} // namespace frontend
