// PNG output with libpng. The file appears complete or not at all: it is
// written under a temporary name in the same folder and renamed at the end.
#include <png.h>

#include <csetjmp>
#include <new>
#include <string>

#include "sim/monitor/file_output.h"
#include "sim/monitor/monitor.h"

namespace sim {

namespace {

// libpng's error report goes to the caller as a false result, not to
// standard error; only running out of memory can reach it here.
void quiet_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void quiet_warning(png_structp, png_const_charp) {}

// No exception may cross libpng's C frames: a failed allocation becomes
// libpng's own error.
void append_to_string(png_structp png, png_bytep data, png_size_t size) {
    bool ok = true;
    try {
        static_cast<std::string *>(png_get_io_ptr(png))
            ->append(reinterpret_cast<char *>(data), size);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok)
        png_error(png, "out of memory");
}
void no_flush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor may live in
// the frame that setjmp marks.
bool encode_to(std::string *out, const Picture &picture) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append_to_string, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, picture.rgb.data() + static_cast<size_t>(y) * picture.width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool png_bytes(const Picture &picture, std::string &out) {
    out.clear();
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3)
        return false;
    if (encode_to(&out, picture))
        return true;
    out.clear();
    return false;
}

bool write_png(const std::string &path, const Picture &picture) {
    std::string bytes;
    return png_bytes(picture, bytes) && write_whole_file(path, bytes);
}

} // namespace sim
