// Prints, for each argument (a key script), the console bytes the host
// runner's key-script parser queues for it, in hexadecimal on one line, or
// "refused: REASON". key_names_check.py compares them with dos_keys.py.
#include <cstdio>

#include "host/key_script.h"

int main(int argc, char **argv) {
    for (int k = 1; k < argc; ++k) {
        frontend::ScriptParse parse = frontend::parse_key_script(argv[k]);
        if (!parse.bad_word.empty()) {
            std::printf("refused: %s\n", parse.reason.c_str());
            continue;
        }
        const char *separator = "";
        for (const frontend::ScriptItem &item : parse.items) {
            if (item.kind != frontend::ScriptItem::Kind::Bytes)
                continue;
            for (uint8_t byte : item.bytes) {
                std::printf("%s%02x", separator, byte);
                separator = " ";
            }
        }
        std::printf("\n");
    }
    return 0;
}
