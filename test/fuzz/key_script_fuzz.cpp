// libFuzzer target: the runner's key-script parser on any text. Besides the
// sanitizers' own checks, the parse must hold its bounds: at most
// max_script_keys keys, at most two console bytes a key, and a refused word
// that is a word of the text.
#include "sim/frontend/key_script.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void broken(const char *what) {
    std::fprintf(stderr, "key script parse: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    frontend::ScriptParse parse = frontend::parse_key_script(text);
    if (!parse.bad_word.empty()) {
        if (parse.reason.empty())
            broken("a refused word without a reason");
        if (!parse.items.empty())
            broken("items kept beside a refused word");
        if (text.find(parse.bad_word) == std::string::npos)
            broken("the refused word is not in the text");
        return 0;
    }
    if (!parse.reason.empty())
        broken("a reason without a refused word");
    if (parse.keys > frontend::max_script_keys)
        broken("more keys than a script may hold");
    size_t bytes = 0, outputs = 0;
    for (const frontend::ScriptItem &item : parse.items) {
        bytes += item.bytes.size();
        if (item.kind != frontend::ScriptItem::Kind::Bytes) {
            ++outputs;
            if (item.path.empty() || !item.bytes.empty())
                broken("an output item without a path, or with keys");
        }
    }
    if (bytes + outputs > 2 * size_t(parse.keys) || outputs > size_t(parse.keys))
        broken("more console bytes than the keys account for");
    return 0;
}
