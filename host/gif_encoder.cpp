#include "host/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace frontend {
namespace {

struct Rectangle {
    int x = 0, y = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel where the two pictures differ;
// empty (width 0) when they are the same.
Rectangle changed_area(const sim::Picture &before, const sim::Picture &after) {
    int top = after.height, bottom = -1, left = after.width, right = -1;
    size_t row_bytes = size_t(after.width) * 3;
    for (int y = 0; y < after.height; ++y) {
        const uint8_t *a = before.rgb.data() + y * row_bytes;
        const uint8_t *b = after.rgb.data() + y * row_bytes;
        if (std::memcmp(a, b, row_bytes) == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        int first = 0;
        while (std::memcmp(a + first * 3, b + first * 3, 3) == 0)
            ++first;
        int last = after.width - 1;
        while (std::memcmp(a + last * 3, b + last * 3, 3) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

uint32_t colour_at(const sim::Picture &p, int x, int y) {
    const uint8_t *at = p.rgb.data() + (size_t(y) * p.width + x) * 3;
    return uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2];
}

// A rectangle of the picture as colour indices and the colours they name.
struct IndexedArea {
    std::vector<GifColorType> colours;
    std::vector<GifByteType> pixels; // width * height, rows top to bottom
};

// The rectangle's own colours when there are at most 256 of them. With
// `previous`, the pixels it already shows are left out and become one more,
// transparent, index (-1 in `transparent` without): runs of it pack well
// where text blinks between glyphs that stay.
bool exact_colours(const sim::Picture &p, const Rectangle &r, const sim::Picture *previous,
                   IndexedArea &out, int &transparent) {
    size_t limit = previous ? 255 : 256;
    std::unordered_map<uint32_t, GifByteType> index;
    std::vector<bool> kept;
    out.colours.clear();
    out.pixels.resize(size_t(r.width) * r.height);
    if (previous)
        kept.resize(out.pixels.size());
    uint32_t last_colour = 0;
    GifByteType last_index = 0;
    bool have_last = false;
    size_t k = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x, ++k) {
            uint32_t colour = colour_at(p, x, y);
            if (previous && colour_at(*previous, x, y) == colour) {
                kept[k] = true;
                continue;
            }
            // Runs of one colour are the rule: the last one is looked up once.
            if (have_last && colour == last_colour) {
                out.pixels[k] = last_index;
                continue;
            }
            auto found = index.find(colour);
            if (found == index.end()) {
                if (index.size() == limit)
                    return false;
                found = index.emplace(colour, GifByteType(index.size())).first;
                out.colours.push_back(
                    {GifByteType(colour >> 16), GifByteType(colour >> 8), GifByteType(colour)});
            }
            out.pixels[k] = last_index = found->second;
            last_colour = colour;
            have_last = true;
        }
    transparent = -1;
    if (previous) {
        transparent = int(out.colours.size());
        out.colours.push_back({0, 0, 0});
        for (size_t at = 0; at < kept.size(); ++at)
            if (kept[at])
                out.pixels[at] = GifByteType(transparent);
    }
    return true;
}

// More than 256 colours (the composite monitor's fringes): the 256 most used
// exactly, so that the flat colours of the picture keep theirs, and every
// other one as the nearest of them.
void popular_colours(const sim::Picture &p, const Rectangle &r, IndexedArea &out) {
    std::unordered_map<uint32_t, uint32_t> uses;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            ++uses[colour_at(p, x, y)];
    std::vector<std::pair<uint32_t, uint32_t>> ranked(uses.begin(), uses.end());
    // Most used first; equal counts by colour, so the same picture always
    // gives the same file.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    ranked.resize(256);
    out.colours.clear();
    for (const auto &[colour, count] : ranked)
        out.colours.push_back(
            {GifByteType(colour >> 16), GifByteType(colour >> 8), GifByteType(colour)});
    std::unordered_map<uint32_t, GifByteType> index;
    for (size_t k = 0; k < ranked.size(); ++k)
        index.emplace(ranked[k].first, GifByteType(k));
    auto nearest = [&](uint32_t colour) {
        int r0 = int(colour >> 16), g0 = int(colour >> 8 & 255), b0 = int(colour & 255);
        long best = -1;
        GifByteType chosen = 0;
        for (size_t k = 0; k < out.colours.size(); ++k) {
            long dr = r0 - out.colours[k].Red, dg = g0 - out.colours[k].Green,
                 db = b0 - out.colours[k].Blue;
            long distance = 2 * dr * dr + 4 * dg * dg + 3 * db * db; // the eye's weights, roughly
            if (best < 0 || distance < best) {
                best = distance;
                chosen = GifByteType(k);
            }
        }
        return chosen;
    };
    out.pixels.resize(size_t(r.width) * r.height);
    size_t k = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            uint32_t colour = colour_at(p, x, y);
            auto found = index.find(colour);
            if (found == index.end())
                found = index.emplace(colour, nearest(colour)).first;
            out.pixels[k++] = found->second;
        }
}

// A colour table holds a power of two entries, at least two.
int table_size(size_t colours) {
    int size = 2;
    while (size_t(size) < colours)
        size *= 2;
    return size;
}

} // namespace

int GifEncoder::collect(GifFileType *gif, const uint8_t *data, int size) {
    auto *self = static_cast<GifEncoder *>(gif->UserData);
    try {
        self->bytes_.append(reinterpret_cast<const char *>(data), size_t(size));
    } catch (const std::bad_alloc &) {
        self->out_of_memory_ = true;
        return 0;
    }
    return size;
}

void GifEncoder::check(int result) {
    // The bytes go to memory: the encoder fails only when memory runs out.
    if (result == GIF_ERROR || out_of_memory_)
        throw std::bad_alloc();
}

GifEncoder::GifEncoder(int width, int height) : width_(width), height_(height) {
    int error = 0;
    gif_ = EGifOpen(this, &GifEncoder::collect, &error);
    if (!gif_)
        throw std::bad_alloc();
    EGifSetGifVersion(gif_, true);
    check(EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr));
    // The application extension browsers read as "play in a loop, forever".
    static const char netscape[] = "NETSCAPE2.0";
    static const uint8_t loop_forever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(gif_, 11, netscape));
    check(EGifPutExtensionBlock(gif_, 3, loop_forever));
    check(EGifPutExtensionTrailer(gif_));
}

GifEncoder::~GifEncoder() {
    if (gif_) {
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

void GifEncoder::add(const sim::Picture &picture, int delay_cs) {
    Rectangle area{0, 0, width_, height_};
    if (frames_ > 0) {
        area = changed_area(previous_, picture);
        if (area.width == 0)
            area = {0, 0, 1, 1};
    }
    IndexedArea indexed;
    int transparent = -1;
    if (!(frames_ > 0 && exact_colours(picture, area, &previous_, indexed, transparent)) &&
        !exact_colours(picture, area, nullptr, indexed, transparent)) {
        indexed = {};
        popular_colours(picture, area, indexed);
    }
    std::vector<GifColorType> table = indexed.colours;
    table.resize(size_t(table_size(table.size())), GifColorType{0, 0, 0});
    ColorMapObject *map = GifMakeMapObject(int(table.size()), table.data());
    if (!map)
        throw std::bad_alloc();

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT; // the next frame draws over this one
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delay_cs, 1, kMaxGifDelay);
    control.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    int result = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
    if (result != GIF_ERROR)
        result = EGifPutImageDesc(gif_, area.x, area.y, area.width, area.height, false, map);
    for (int y = 0; result != GIF_ERROR && y < area.height; ++y)
        result = EGifPutLine(gif_, indexed.pixels.data() + size_t(y) * area.width, area.width);
    GifFreeMapObject(map);
    check(result);
    previous_ = picture;
    ++frames_;
}

void GifEncoder::finish() {
    int error = 0;
    int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    check(result);
}

std::string GifEncoder::take_bytes() {
    std::string out;
    out.swap(bytes_);
    return out;
}

} // namespace frontend
