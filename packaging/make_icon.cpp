// make_icon SCREENSHOT.png SIZE OUT.png: the desktop icon, made at build time
// from a runner's screenshot. The screenshot fills a 4:3 screen whatever its
// pixel count, so it is scaled to SIZE x 3/4 SIZE by averaging the source
// pixels each icon pixel covers, and centred on a transparent square.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rgba {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels; // 4 bytes a pixel, rows top to bottom
};

bool read_rgba(const char *path, Rgba &out, std::string &error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// The average of the source pixels whose centres fall in [x0, x1) x [y0, y1)
// of the source, in source pixels; at least the one pixel under the middle.
void average(const Rgba &source, double x0, double x1, double y0, double y1, unsigned char *out) {
    int first_x = int(x0 + 0.5), last_x = int(x1 + 0.5);
    int first_y = int(y0 + 0.5), last_y = int(y1 + 0.5);
    if (last_x <= first_x)
        last_x = first_x + 1;
    if (last_y <= first_y)
        last_y = first_y + 1;
    unsigned long sum[4] = {0, 0, 0, 0};
    unsigned long count = 0;
    for (int y = first_y; y < last_y && y < source.height; ++y)
        for (int x = first_x; x < last_x && x < source.width; ++x, ++count)
            for (int c = 0; c < 4; ++c)
                sum[c] += source.pixels[(size_t(y) * source.width + x) * 4 + c];
    for (int c = 0; c < 4; ++c)
        out[c] = count ? static_cast<unsigned char>((sum[c] + count / 2) / count) : 0;
}

Rgba icon_of(const Rgba &screen, int size) {
    Rgba icon;
    icon.width = icon.height = size;
    icon.pixels.assign(size_t(size) * size * 4, 0); // transparent
    int screen_height = (size * 3 + 2) / 4;
    int top = (size - screen_height) / 2;
    double step_x = double(screen.width) / size;
    double step_y = double(screen.height) / screen_height;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < size; ++x)
            average(screen, x * step_x, (x + 1) * step_x, y * step_y, (y + 1) * step_y,
                    &icon.pixels[(size_t(top + y) * size + x) * 4]);
    return icon;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_icon SCREENSHOT.png SIZE OUT.png\n");
        return 2;
    }
    char *end = nullptr;
    long size = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || size < 16 || size > 1024) {
        std::fprintf(stderr, "make_icon: SIZE '%s' is not a whole number of pixels, 16 to 1024\n",
                     argv[2]);
        return 2;
    }
    Rgba screen;
    std::string error;
    if (!read_rgba(argv[1], screen, error)) {
        std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    Rgba icon = icon_of(screen, int(size));
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(icon.width);
    image.height = png_uint_32(icon.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[3], 0, icon.pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "make_icon: %s: %s\n", argv[3], image.message);
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
