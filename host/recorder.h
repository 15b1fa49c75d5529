// A recording of what the monitors show (the picture --shot takes: every
// monitor side by side, in the shape asked for), one picture for each frame
// the shown adapter's beam draws, as an animated GIF written out as it is
// made. Every picture has the size of the first.
//
// Timing: a picture is shown from the moment its frame begins to the moment
// a different picture's does, in the machine's time, so the CGA's 59.9 Hz
// and the MDA's 50 Hz both keep their rate. Each frame's delay is the whole
// hundredths of a second between the two moments rounded from the start of
// the recording, so the fractions add up instead of drifting. A run of equal
// pictures is one frame. No frame is shorter than 2/100 s, which browsers
// show as a tenth of a second: a picture that would be (a mode set half done,
// or a program changing the screen at every 60 Hz frame) gives its place to
// the next one, so the GIF shows at most 50 pictures a second and its time
// stays the machine's. The last picture is shown at least that long.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/gif_encoder.h"
#include "host/picture_shape.h"
#include "sim/machine.h"
#include "sim/monitor/colour_monitor.h"

namespace frontend {

class ScreenRecorder {
  public:
    // Where the encoded bytes go, a piece at a time, in order; it throws
    // to stop the run when they cannot be written.
    using Sink = std::function<void(const std::string &bytes)>;

    // Starts with the picture the monitors show now. The machine outlives
    // the recorder; its owner calls capture() at each new frame.
    ScreenRecorder(const sim::Machine &machine, const sim::MonitorOptions &monitors,
                   PictureShape shape, Sink sink);

    // The picture of the frame that begins now.
    void capture();
    // The monitors look otherwise (the composite controls turned) from the
    // next capture on; the pictures keep the recording's size.
    void set_monitors(const sim::MonitorOptions &monitors);
    const sim::MonitorOptions &monitors() const { return monitors_; }
    // The picture the monitors show now, as the last one (shown at least
    // 2/100 s), and the end of the file.
    void finish();

    long gif_frames() const { return encoder_ ? encoder_->frames() : 0; }
    // From the start of the recording to its last capture or its finish.
    double seconds() const { return double(last_ns_ - start_ns_) / 1e9; }

  private:
    void render(sim::Picture &out);
    void emit_pending(uint64_t until_ns, bool last);
    void drain(bool all);

    const sim::Machine &machine_;
    sim::MonitorOptions monitors_;
    Sink sink_;
    std::unique_ptr<GifEncoder> encoder_;
    FilePictures maker_;
    // The adapters' scan of the last picture taken, and the scan of now.
    std::vector<sim::IndexedFrame> pending_scan_, scanned_;
    sim::Picture pending_, current_;
    uint64_t start_ns_ = 0, last_ns_ = 0;
    int64_t emitted_cs_ = 0; // the delays written so far, together
    bool finished_ = false;
};

} // namespace frontend
