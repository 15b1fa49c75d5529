#include "stored.h"

#include <stdexcept>

namespace testcard {

namespace {

constexpr std::size_t intensity_stored_length = 16000;

// The plane picture must show every colour but dark grey: the user checks
// each plane combination on it.
constexpr unsigned planes_colours = 0xFFFFu & ~(1u << 8);

void check_planes(const Picture &picture) {
    const unsigned found = colour_set(picture);
    if (found != planes_colours)
        throw std::runtime_error("plane picture colours are wrong: found set " +
                                 std::to_string(found) + ", want every colour but 8");
}

} // namespace

unsigned colour_set(const Picture &picture) {
    unsigned set = 0;
    for (std::uint8_t p : picture.pixels)
        set |= 1u << (p & 15);
    return set;
}

std::vector<StoredPicture> stored_pictures() {
    const Picture planes = render(form_planes());
    check_planes(planes);

    std::vector<StoredPicture> result;
    result.push_back({"image_320x200", screen_image_4_colour(render(form_320x200()))});
    result.push_back({"image_640x200", screen_image_1_bit(render(form_640x200()), 1)});
    result.push_back({"image_160x100", cell_image(render(form_160x100()))});
    result.push_back({"plane_image_blue", screen_image_1_bit(planes, 1)});
    result.push_back({"plane_image_green", screen_image_1_bit(planes, 2)});
    result.push_back({"plane_image_red", screen_image_1_bit(planes, 4)});
    result.push_back({"plane_image_intensity",
                      truncated(screen_image_1_bit(planes, 8), intensity_stored_length)});
    return result;
}

} // namespace testcard
