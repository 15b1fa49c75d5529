// The pictures a run writes to files (--shot, --record, shot:, the window's
// screenshots and recordings). In the monitor's shape, each monitor is on
// its 4:3 screen as the window first shows it: the smallest whole number of
// rows for every scan line at which every dot of every monitor shows, side
// by side with the window's gap between, each screen centred on the middle
// line. One pixel a dot is the monitors' pictures as they are made, side by
// side, tops aligned.
#pragma once

#include <vector>

#include "host/window_layout.h"
#include "sim/display.h"
#include "sim/machine.h"
#include "sim/monitor/monitor.h"

namespace frontend {

enum class PictureShape { Monitor, Dots };

// The monitors' pictures as the layout counts them: dots across and scan
// lines (a colour monitor's 200-line picture shows each scan line twice).
std::vector<PictureSize> picture_sizes(const std::vector<sim::Picture> &pictures,
                                       const std::vector<sim::IndexedFrame> &frames,
                                       const std::vector<sim::ShownMonitor> &shown);

// The pictures drawn on a canvas of `size` as the window lays them out: each
// scan line given the same rows, each line's dots spread over its screen's
// width by area, black around.
sim::Picture laid_out(const std::vector<sim::Picture> &pictures,
                      const std::vector<PictureSize> &sizes, WindowSize size);

// Makes the pictures of a machine's monitors in one shape, keeping storage
// from one picture to the next. A maker in the monitor's shape keeps the
// size of its first picture (as a window keeps its size), so that a
// recording's frames all have one size.
class FilePictures {
  public:
    explicit FilePictures(PictureShape shape) : shape_(shape) {}
    sim::Picture make(const sim::Machine &machine, const sim::MonitorOptions &monitors);
    // The next picture takes its own size again.
    void forget_size() { size_ = {}; }

  private:
    PictureShape shape_;
    WindowSize size_;
    std::vector<sim::IndexedFrame> frames_;
    std::vector<sim::Picture> pictures_;
};

// One picture of what the monitors show now.
sim::Picture file_picture(const sim::Machine &machine, const sim::MonitorOptions &monitors,
                          PictureShape shape);

} // namespace frontend
