// The characters of the text screen the BIOS mode shows, as text a
// clipboard takes: code page 437 turned into UTF-8, one line a row, the
// blanks at the end of each row and the empty rows at the bottom left out.
#pragma once

#include <cstdint>
#include <string>

#include "sim/machine.h"

namespace frontend {

struct TextScreen {
    bool text_mode = false; // false in a graphics mode: nothing to copy
    int mode = 0;           // the BIOS mode (0449h)
    int columns = 0, rows = 0;
    std::string utf8;
};

TextScreen text_screen(const sim::Machine &machine);

// One code page 437 character (the glyph the adapters show for it) in UTF-8.
std::string cp437_to_utf8(uint8_t character);

} // namespace frontend
