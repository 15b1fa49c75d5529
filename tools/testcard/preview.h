// PNG previews: each form as its mode shows it on a 4:3 monitor.
#pragma once

#include "forms.h"

#include <filesystem>

namespace testcard {

constexpr int preview_width = 640;
constexpr int preview_height = 480;

// Places the picture below the mode's status band (left black), turns the
// pixel values into the mode's colours and scales the whole screen to
// 640x480 by area averaging, the way a monitor blends the pixels.
void write_preview(const std::filesystem::path &path, const Form &form, const Picture &picture);

} // namespace testcard
