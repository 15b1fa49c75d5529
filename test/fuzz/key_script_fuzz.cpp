// libFuzzer target: the runner's key-script parser on any text. Besides the
// sanitizers' own checks, the parse must hold its bounds: at most
// max_script_keys keys, at most two console bytes a key, no control byte in a
// file name, and a refused word that is a word of the text (or its start,
// when it is too long); and the same parse whichever pieces the text comes
// in, as from a pipe.
#include "host/key_script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void broken(const char *what) {
    std::fprintf(stderr, "key script parse: %s\n", what);
    std::abort();
}

bool same(const frontend::ScriptParse &a, const frontend::ScriptParse &b) {
    if (a.keys != b.keys || a.bad_word != b.bad_word || a.reason != b.reason ||
        a.items.size() != b.items.size())
        return false;
    for (size_t k = 0; k < a.items.size(); ++k)
        if (a.items[k].kind != b.items[k].kind || a.items[k].bytes != b.items[k].bytes ||
            a.items[k].path != b.items[k].path)
            return false;
    return true;
}

// The text fed in pieces of 1 to 16 bytes, their lengths from the text itself.
frontend::ScriptParse parse_in_pieces(const std::string &text) {
    frontend::KeyScriptReader reader;
    size_t at = 0;
    unsigned state = unsigned(text.size()) * 2654435761u;
    while (at < text.size()) {
        state = state * 1103515245u + 12345u + static_cast<unsigned char>(text[at]);
        size_t piece = std::min(text.size() - at, size_t(1 + (state >> 16) % 16));
        if (!reader.feed(std::string_view(text).substr(at, piece)))
            return reader.result();
        at += piece;
    }
    reader.end_source();
    return reader.result();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    frontend::ScriptParse parse = frontend::parse_key_script(text);
    if (!same(parse, parse_in_pieces(text)))
        broken("the text in pieces parses otherwise than whole");
    if (!parse.bad_word.empty()) {
        if (parse.reason.empty())
            broken("a refused word without a reason");
        if (!parse.items.empty())
            broken("items kept beside a refused word");
        if (text.find(parse.bad_word) == std::string::npos)
            broken("the refused word is not in the text");
        return 0;
    }
    if (!parse.reason.empty() && text.size() <= frontend::max_script_bytes)
        broken("a reason without a refused word, in a script within the byte bound");
    if (parse.keys > frontend::max_script_keys)
        broken("more keys than a script may hold");
    if (parse.wait_frames > frontend::max_script_wait_frames)
        broken("more frames of waiting than a script may hold");
    size_t bytes = 0, outputs = 0;
    for (const frontend::ScriptItem &item : parse.items) {
        bytes += item.bytes.size();
        if (item.kind == frontend::ScriptItem::Kind::Wait) {
            if (item.frames < 1 || !item.bytes.empty() || !item.path.empty())
                broken("a wait of no frames, or with keys or a file");
            continue;
        }
        if (item.kind != frontend::ScriptItem::Kind::Bytes) {
            ++outputs;
            if (item.path.empty() || !item.bytes.empty())
                broken("an output item without a path, or with keys");
            for (unsigned char c : item.path)
                if (c < 0x20 || c == 0x7F)
                    broken("a control byte in an output's file name");
        }
    }
    if (bytes + outputs > 2 * size_t(parse.keys) || outputs > size_t(parse.keys))
        broken("more console bytes than the keys account for");
    return 0;
}
