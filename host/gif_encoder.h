// Pictures of one size to an animated GIF (giflib), encoded one at a time so
// that a long recording never holds more than two pictures. Each picture is
// stored as the rectangle that differs from the one before, over it, with
// the pixels that stay the same transparent where the colour table has room.
//
// Colours: a picture's rectangle with at most 256 colours (RGBI, monochrome,
// the VGA's DAC) keeps them exactly. One with more (the composite monitor's
// decoded picture) keeps its 256 most used colours exactly and shows every
// other as the nearest of those: the flat areas keep their colour, the
// fringes between them come near. (A median cut would shift the flat
// colours, the RGBI monitor's beside a composite one's among them.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/monitor/monitor.h"

struct GifFileType;

namespace frontend {

// The longest a GIF frame can be shown: its delay is 16 bits of 1/100 s.
constexpr int kMaxGifDelay = 65535;

class GifEncoder {
  public:
    // Starts a GIF89a of that size that plays in a loop. Throws
    // std::bad_alloc when memory runs out.
    GifEncoder(int width, int height);
    ~GifEncoder();
    GifEncoder(const GifEncoder &) = delete;
    GifEncoder &operator=(const GifEncoder &) = delete;

    // Adds a picture (of the encoder's size) shown for delay_cs hundredths
    // of a second (1 to kMaxGifDelay). The same picture again is stored as
    // one pixel, to show it longer than one frame's delay allows.
    void add(const sim::Picture &picture, int delay_cs);
    // Ends the file. No picture may be added after it.
    void finish();

    // The bytes encoded since the last take: the caller writes them out.
    std::string take_bytes();
    size_t pending_bytes() const { return bytes_.size(); }
    int width() const { return width_; }
    int height() const { return height_; }
    long frames() const { return frames_; }

  private:
    static int collect(GifFileType *gif, const uint8_t *data, int size);
    void check(int result);

    int width_, height_;
    GifFileType *gif_ = nullptr;
    std::string bytes_;
    bool out_of_memory_ = false;
    sim::Picture previous_; // what the file shows after the last frame
    long frames_ = 0;
};

} // namespace frontend
