#include "dither.h"

namespace testcard {

namespace {

// Threshold 0..63 of the 8x8 Bayer matrix, built bit by bit from the
// interleaved, reversed bits of x ^ y and y.
int bayer8(int x, int y) {
    const int a = (x ^ y) & 7;
    const int b = y & 7;
    int value = 0;
    for (int bit = 0; bit < 3; ++bit) {
        value = (value << 1) | ((a >> bit) & 1);
        value = (value << 1) | ((b >> bit) & 1);
    }
    return value;
}

} // namespace

std::uint8_t dither(const Ink &ink, int x, int y) {
    return bayer8(x, y) < ink.level ? ink.mix : ink.base;
}

} // namespace testcard
