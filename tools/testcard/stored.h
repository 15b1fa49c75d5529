// The seven stored pictures of the program, drawn and checked.
#pragma once

#include "layouts.h"

#include <string>
#include <vector>

namespace testcard {

struct StoredPicture {
    std::string name; // the data record's name, also the file name without ".bin"
    Bytes bytes;
};

// Draws every form and lays it out. Throws std::runtime_error when a drawn
// picture lacks what its mode test relies on.
std::vector<StoredPicture> stored_pictures();

// Colours that occur in a picture, as a 16-bit set (bit n for colour n).
unsigned colour_set(const Picture &picture);

} // namespace testcard
