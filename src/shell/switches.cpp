// The command-line switches that choose where the UI is drawn and, on the CGA,
// its palette.
#include "shell/switches.h"

#include "platform/runtime.h"
#include "shell/ui_screen.h"
#include "ui/drawing.h"

namespace {

const u8 palette_unchanged = 0xFF;

struct Switch {
    const char *word;
    u8 sets_cga;
    u8 sets_mda;
    u8 palette; // palette_unchanged, or the palette for the CGA UI
};

const Switch switch_table[] = {
    {"/CGA", 1, 0, palette_unchanged}, {"/CGA0", 1, 0, 0}, {"/CGA1", 1, 0, 1}, {"/CGA2", 1, 0, 2},
    {"/MDA", 0, 1, palette_unchanged},
};

const Switch *find_switch(const char *word) {
    for (const Switch &candidate : switch_table)
        if (rt_equal_ignore_case(word, candidate.word))
            return &candidate;
    return 0;
}

void apply_switch(const Switch &chosen) {
    if (chosen.sets_cga)
        ui_on_cga = 1;
    if (chosen.sets_mda)
        ui_on_mda = 1;
    if (chosen.palette != palette_unchanged)
        cga_ui_palette = chosen.palette;
}

// The word goes out as it was typed, never through a format, whatever bytes it holds.
void report_unrecognised(const char *word) {
    rt_write_stderr("Unrecognised option: ");
    rt_write_stderr(word);
    rt_write_stderr("\n");
}

} // namespace

// words holds the command-line words alone, without the program name.
int apply_switches(int count, char **words) {
    for (int i = 0; i < count; ++i) {
        const Switch *chosen = find_switch(words[i]);
        if (!chosen) {
            report_unrecognised(words[i]);
            return 1;
        }
        apply_switch(*chosen);
    }
    return 0;
}
