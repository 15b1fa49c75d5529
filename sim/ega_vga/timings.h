// The EGA's and VGA's raster timings, one row a display: the card's fixed
// clocks and totals as its monitor locks to them, which the status port's
// display enable and vertical retrace follow.
//
// EGA on its enhanced colour display: 200-line modes at the CGA's 15.7 kHz,
// 60 Hz; the 350-line text at 21.8 kHz, 60 Hz (365 lines of 45.8 us, the
// 640 dots at 16.257 MHz). VGA: every mode here is double-scanned to 400
// lines at 31.5 kHz, 70 Hz.
#pragma once

#include "sim/card/raster_clock.h"

namespace sim {

inline constexpr RasterTiming kEga200LineTiming{.line_ns = 63695,
                                                .lines = 262,
                                                .active_lines = 200,
                                                .active_ns = 44697,
                                                .vsync_start = 225,
                                                .vsync_lines = 4};
inline constexpr RasterTiming kEga350LineTiming{.line_ns = 45766,
                                                .lines = 365,
                                                .active_lines = 350,
                                                .active_ns = 39368,
                                                .vsync_start = 350,
                                                .vsync_lines = 13};
inline constexpr RasterTiming kVga400LineTiming{.line_ns = 31778,
                                                .lines = 449,
                                                .active_lines = 400,
                                                .active_ns = 25422,
                                                .vsync_start = 412,
                                                .vsync_lines = 2};

} // namespace sim
