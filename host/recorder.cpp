#include "host/recorder.h"

#include <algorithm>

#include "sim/display.h"

namespace frontend {
namespace {

constexpr uint64_t kNsPerCentisecond = 10'000'000;
// Browsers show a frame of 0 or 1 hundredths for a tenth of a second: no
// frame is shorter than two.
constexpr int64_t kShortestDelay = 2;
// Encoded bytes are written out in pieces of about this size.
constexpr size_t kWriteChunk = 64 * 1024;

// Two scans that give the same pictures: the same dots, layout and signal.
bool same_scan(const sim::IndexedFrame &a, const sim::IndexedFrame &b) {
    return a.width == b.width && a.height == b.height && a.origin_x == b.origin_x &&
           a.origin_y == b.origin_y && a.line_repeat == b.line_repeat && a.palette == b.palette &&
           a.signal.colour_burst == b.signal.colour_burst &&
           a.signal.high_res_clock == b.signal.high_res_clock && a.dots == b.dots;
}

bool same_scans(const std::vector<sim::IndexedFrame> &a, const std::vector<sim::IndexedFrame> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_scan);
}

// The picture on a canvas of the recording's size: the same monitors keep
// the same size (one pixel a dot), or are laid out on the first picture's
// (the monitor's shape), so this only guards the encoder against a mismatch.
void fit(sim::Picture &picture, int width, int height) {
    if (picture.width == width && picture.height == height)
        return;
    sim::Picture canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.rgb.assign(size_t(width) * height * 3, 0);
    int rows = std::min(height, picture.height), columns = std::min(width, picture.width);
    for (int y = 0; y < rows; ++y)
        std::copy_n(picture.rgb.begin() + size_t(y) * picture.width * 3, size_t(columns) * 3,
                    canvas.rgb.begin() + size_t(y) * width * 3);
    picture = std::move(canvas);
}

} // namespace

ScreenRecorder::ScreenRecorder(const sim::Machine &machine, const sim::MonitorOptions &monitors,
                               PictureShape shape, Sink sink)
    : machine_(machine), monitors_(monitors), sink_(std::move(sink)), maker_(shape) {
    start_ns_ = last_ns_ = machine.now_ns();
    sim::scan_monitors(machine, pending_scan_);
    render(pending_);
    encoder_ = std::make_unique<GifEncoder>(pending_.width, pending_.height);
}

void ScreenRecorder::render(sim::Picture &out) {
    out = maker_.make(machine_, monitors_);
    if (encoder_)
        fit(out, encoder_->width(), encoder_->height());
}

void ScreenRecorder::capture() {
    if (finished_)
        return;
    // The pictures follow from the adapters' scans (the monitors stay as
    // they are): an unchanged scan is an unchanged picture, found without
    // the monitors' work (the composite decoder's above all).
    sim::scan_monitors(machine_, scanned_);
    if (same_scans(scanned_, pending_scan_))
        return;
    std::swap(scanned_, pending_scan_);
    render(current_);
    if (current_.rgb == pending_.rgb)
        return;
    uint64_t now = machine_.now_ns();
    emit_pending(now, false);
    std::swap(pending_, current_);
    last_ns_ = now;
}

void ScreenRecorder::set_monitors(const sim::MonitorOptions &monitors) {
    monitors_ = monitors;
    pending_scan_.clear(); // the same scan may now be another picture
}

void ScreenRecorder::emit_pending(uint64_t until_ns, bool last) {
    int64_t until_cs = int64_t((until_ns - start_ns_ + kNsPerCentisecond / 2) / kNsPerCentisecond);
    int64_t delay = until_cs - emitted_cs_;
    if (delay < kShortestDelay) {
        if (!last)
            return;             // too brief to show: the next picture takes its place
        delay = kShortestDelay; // the last picture is shown, however briefly
    }
    // Longer than one frame's delay allows: the same picture again.
    while (delay > 0) {
        int part = int(std::min<int64_t>(delay, kMaxGifDelay));
        encoder_->add(pending_, part);
        delay -= part;
        emitted_cs_ += part;
    }
    drain(false);
}

void ScreenRecorder::drain(bool all) {
    if (encoder_->pending_bytes() >= kWriteChunk || (all && encoder_->pending_bytes() > 0))
        sink_(encoder_->take_bytes());
}

void ScreenRecorder::finish() {
    if (finished_)
        return;
    // What the program drew since the last frame began is the run's last
    // picture.
    capture();
    finished_ = true;
    last_ns_ = std::max(last_ns_, machine_.now_ns());
    emit_pending(last_ns_, true);
    encoder_->finish();
    drain(true);
}

} // namespace frontend
