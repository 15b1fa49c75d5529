// Where the beam of a display adapter is, derived from CPU time. Each adapter
// keeps one clock; the machine moves them all forward as time passes.
#pragma once

#include <cstdint>

namespace sim {

// The geometry of one frame in time: lines of equal length, an active area
// at the top left of the frame, and the sync pulses the status ports show.
struct RasterTiming {
    uint64_t line_ns = 1;        // one scan line, including horizontal blanking
    uint32_t lines = 1;          // scan lines a frame
    uint32_t active_lines = 0;   // scan lines with display enable
    uint64_t active_ns = 0;      // part of a line with display enable
    uint32_t vsync_start = 0;    // first scan line of vertical sync
    uint32_t vsync_lines = 0;    // scan lines of vertical sync
    uint64_t hsync_start_ns = 0; // start of horizontal sync within a line
    uint64_t hsync_ns = 0;       // length of horizontal sync

    uint64_t frame_ns() const { return line_ns * lines; }
};

// The beam's position at one moment.
struct BeamPosition {
    uint32_t line = 0;
    uint64_t within_line_ns = 0;

    bool in_display(const RasterTiming &t) const {
        return line < t.active_lines && within_line_ns < t.active_ns;
    }
    bool in_vertical_sync(const RasterTiming &t) const {
        return line >= t.vsync_start && line < t.vsync_start + t.vsync_lines;
    }
    bool in_horizontal_sync(const RasterTiming &t) const {
        return within_line_ns >= t.hsync_start_ns && within_line_ns < t.hsync_start_ns + t.hsync_ns;
    }
};

class RasterClock {
  public:
    // Moves to `now`. A frame is measured with the timing in force when it
    // ends, so reprogramming the CRT controller takes effect at once.
    void advance_to(uint64_t now_ns, const RasterTiming &timing);
    uint64_t frames() const { return frames_; }
    // When the frame under way ends and the next begins, at this timing.
    uint64_t next_frame_ns(const RasterTiming &timing) const;
    BeamPosition position(const RasterTiming &timing) const;

  private:
    uint64_t now_ns_ = 0;
    uint64_t frame_start_ns_ = 0;
    uint64_t frames_ = 0;
};

} // namespace sim
