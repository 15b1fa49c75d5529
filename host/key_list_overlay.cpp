#include "host/key_list_overlay.h"

#include <algorithm>
#include <cstdio>

#include "host/window_commands.h"
#include "sim/video/character_rom.h"

namespace frontend {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kMargin = 12; // pixels of panel around the text
constexpr uint8_t kPanelAlpha = 224;
constexpr uint8_t kText[3] = {0xE0, 0xE0, 0xE0};
constexpr uint8_t kHeading[3] = {0xFF, 0xFF, 0x55};

} // namespace

std::vector<std::string> key_list_lines(const std::string &program) {
    std::vector<std::string> lines = {"The window's keys (never passed to the program)", ""};
    for (const WindowKeyHelp &key : window_key_help()) {
        char line[160];
        std::snprintf(line, sizeof line, "%-17s %s", key.keys,
                      window_key_does(key, program).c_str());
        lines.push_back(line);
    }
    lines.push_back("");
    lines.push_back("Ctrl+F1 hides this list.");
    return lines;
}

KeyListPicture key_list_picture(const std::string &program) {
    return text_panel(key_list_lines(program), true);
}

KeyListPicture text_panel(const std::vector<std::string> &lines, bool heading) {
    size_t longest = 0;
    for (const std::string &line : lines)
        longest = std::max(longest, line.size());
    KeyListPicture picture;
    picture.width = static_cast<int>(longest) * kGlyphWidth + 2 * kMargin;
    picture.height = static_cast<int>(lines.size()) * sim::kVgaGlyphRows + 2 * kMargin;
    picture.rgba.assign(static_cast<size_t>(picture.width) * picture.height * 4, 0);
    for (size_t i = 3; i < picture.rgba.size(); i += 4)
        picture.rgba[i] = kPanelAlpha;
    const uint8_t *font = sim::vga_font_rom();
    for (size_t row = 0; row < lines.size(); ++row) {
        const uint8_t *colour = row == 0 && heading ? kHeading : kText;
        for (size_t column = 0; column < lines[row].size(); ++column) {
            const uint8_t *glyph =
                font + static_cast<uint8_t>(lines[row][column]) * sim::kVgaGlyphRows;
            for (int y = 0; y < sim::kVgaGlyphRows; ++y)
                for (int x = 0; x < kGlyphWidth; ++x) {
                    if (!(glyph[y] & (0x80 >> x)))
                        continue;
                    int px = kMargin + static_cast<int>(column) * kGlyphWidth + x;
                    int py = kMargin + static_cast<int>(row) * sim::kVgaGlyphRows + y;
                    uint8_t *dot =
                        &picture.rgba[(static_cast<size_t>(py) * picture.width + px) * 4];
                    std::copy(colour, colour + 3, dot);
                    dot[3] = 0xFF;
                }
        }
    }
    return picture;
}

} // namespace frontend
