#include "support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace testgif {
namespace {

struct Source {
    const std::string *bytes;
    size_t at = 0;
};

int read_bytes(GifFileType *gif, GifByteType *out, int size) {
    auto *source = static_cast<Source *>(gif->UserData);
    size_t left = source->bytes->size() - source->at;
    size_t n = std::min(left, size_t(size));
    std::memcpy(out, source->bytes->data() + source->at, n);
    source->at += n;
    return int(n);
}

} // namespace

long Animation::total_cs() const {
    long total = 0;
    for (const Shown &frame : frames)
        total += frame.delay_cs;
    return total;
}

const Shown &Animation::at(long cs) const {
    long start = 0;
    for (const Shown &frame : frames) {
        if (cs < start + frame.delay_cs)
            return frame;
        start += frame.delay_cs;
    }
    return frames.back();
}

Animation read_gif(const std::string &bytes) {
    Animation gif;
    Source source{&bytes};
    int error = 0;
    GifFileType *file = DGifOpen(&source, read_bytes, &error);
    if (!file) {
        gif.error = GifErrorString(error);
        return gif;
    }
    if (DGifSlurp(file) != GIF_OK) {
        gif.error = GifErrorString(file->Error);
        DGifCloseFile(file, &error);
        return gif;
    }
    gif.width = file->SWidth;
    gif.height = file->SHeight;
    std::vector<uint8_t> screen(size_t(gif.width) * gif.height * 3, 0);
    for (int k = 0; k < file->ImageCount; ++k) {
        const SavedImage &image = file->SavedImages[k];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock &block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
                gif.loops = true;
        }
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(file, k, &control);
        const GifImageDesc &d = image.ImageDesc;
        const ColorMapObject *map = d.ColorMap ? d.ColorMap : file->SColorMap;
        if (!map) {
            gif.error = "a frame without colours";
            DGifCloseFile(file, &error);
            return gif;
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                int index = image.RasterBits[size_t(y) * d.Width + x];
                if (index == control.TransparentColor)
                    continue; // the screen shows what it showed
                const GifColorType &c = map->Colors[index];
                uint8_t *at = screen.data() + (size_t(d.Top + y) * gif.width + d.Left + x) * 3;
                at[0] = c.Red;
                at[1] = c.Green;
                at[2] = c.Blue;
            }
        gif.frames.push_back(
            {screen, control.DelayTime, d.Left, d.Top, d.Width, d.Height, map->ColorCount});
    }
    DGifCloseFile(file, &error);
    gif.ok = !gif.frames.empty();
    if (!gif.ok)
        gif.error = "no frames";
    return gif;
}

Animation read_gif_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return read_gif(bytes.str());
}

bool same_rows(const Animation &gif, const Shown &a, const Shown &b, int top, int bottom) {
    size_t row = size_t(gif.width) * 3;
    return std::memcmp(a.rgb.data() + top * row, b.rgb.data() + top * row,
                       size_t(bottom - top) * row) == 0;
}

} // namespace testgif
