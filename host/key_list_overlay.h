// Text the window draws over the picture: the list of its keys (Ctrl+F1),
// the lines of window_key_help(), and its messages, in the VGA's 8x16
// characters, light grey on a translucent black panel, made once and scaled
// by the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

struct KeyListPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes, rows top to bottom
};

// The panel's lines of text.
std::vector<std::string> key_list_lines(const std::string &program);

KeyListPicture key_list_picture(const std::string &program);

// Any lines on such a panel; the first in the heading colour when `heading`.
KeyListPicture text_panel(const std::vector<std::string> &lines, bool heading);

} // namespace frontend
