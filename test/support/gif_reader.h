// An animated GIF read back with giflib as a viewer shows it: each frame's
// image drawn over the screen so far, and how long that screen stays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testgif {

struct Shown {
    std::vector<uint8_t> rgb; // the whole screen after this frame, width * height * 3
    int delay_cs = 0;
    int left = 0, top = 0, width = 0, height = 0; // this frame's own image
    int colours = 0;                              // entries of its colour table
};

struct Animation {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    bool loops = false; // the NETSCAPE2.0 extension asks to play it in a loop
    std::vector<Shown> frames;

    long total_cs() const;
    // The screen shown at `cs` hundredths after the start (the last at or past the end).
    const Shown &at(long cs) const;
};

Animation read_gif(const std::string &bytes);
Animation read_gif_file(const std::string &path);

// Whether the two screens hold the same pixels in rows [top, bottom).
bool same_rows(const Animation &gif, const Shown &a, const Shown &b, int top, int bottom);

} // namespace testgif
