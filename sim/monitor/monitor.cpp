// Indexed frames turned into pictures through their monitors' palettes, and
// pictures combined for the screen.
#include "sim/monitor/monitor.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define TAVIR_HAVE_SSSE3_PATH 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define TAVIR_HAVE_WASM_SIMD_PATH 1
#endif

namespace sim {

namespace {

// A palette's colours as four bytes each, so that a dot is one store (the
// fourth byte is overwritten by the next dot).
struct PackedPalette {
    uint32_t colour[256];
    // For palettes of 16 colours or fewer: two dots (index a * 16 + b) as six
    // bytes, so that four dots take two lookups and two stores.
    uint64_t pair[256];
    // Each colour twice (a pixel two dots wide) as six bytes: 2 KB, so that
    // mode 13h's lookups stay in the first-level cache and its TLB, which the
    // 512 KB table of all pairs does not.
    uint64_t doubled[256];
    // The first 16 colours' red, green and blue levels.
    uint8_t levels[3][16];
    PackedPalette(PaletteKind kind, Phosphor phosphor)
        : PackedPalette(palette_table(kind, phosphor)) {}
    explicit PackedPalette(const Rgb *palette) {
        for (int i = 0; i < 16; ++i) {
            levels[0][i] = palette[i].r;
            levels[1][i] = palette[i].g;
            levels[2][i] = palette[i].b;
        }
        for (int i = 0; i < 256; ++i)
            colour[i] =
                uint32_t(palette[i].r) | uint32_t(palette[i].g) << 8 | uint32_t(palette[i].b) << 16;
        for (int i = 0; i < 256; ++i)
            pair[i] = uint64_t(colour[i >> 4]) | uint64_t(colour[i & 15]) << 24;
        for (int i = 0; i < 256; ++i)
            doubled[i] = uint64_t(colour[i]) | uint64_t(colour[i]) << 24;
    }
};

const PackedPalette &packed_palette(PaletteKind kind, Phosphor phosphor = Phosphor::Green) {
    static const PackedPalette palettes[] = {PackedPalette(PaletteKind::Rgbi, Phosphor::Green),
                                             PackedPalette(PaletteKind::Phosphor, Phosphor::Green),
                                             PackedPalette(PaletteKind::Phosphor, Phosphor::Amber),
                                             PackedPalette(PaletteKind::Phosphor, Phosphor::White),
                                             PackedPalette(PaletteKind::Ega64, Phosphor::Green)};
    // A DAC frame never comes here: its palette is its own (to_picture).
    if (kind == PaletteKind::Phosphor)
        return palettes[1 + static_cast<int>(phosphor)];
    if (kind == PaletteKind::Ega64)
        return palettes[4];
    return palettes[0];
}

// Four dots' twelve bytes from two pairs of six.
void store_two_pairs(uint8_t *rgb, uint64_t first, uint64_t second) {
    uint64_t head = first | second << 48;
    uint32_t tail = uint32_t(second >> 16);
    std::memcpy(rgb, &head, 8);
    std::memcpy(rgb + 8, &tail, 4);
}

// Eight dots that are four pixels each shown twice (mode 13h's 320 pixels on
// 640 dots).
bool four_doubled_pixels(uint64_t eight) {
    constexpr uint64_t kEven = 0x00FF00FF00FF00FFull;
    return (eight & kEven) == ((eight >> 8) & kEven);
}
// Those eight dots' 24 bytes: one lookup a pixel, merged into three stores
// (separate ones: a local array copied out would defeat store forwarding).
void store_four_doubled(uint8_t *rgb, const PackedPalette &p, uint64_t eight) {
    auto pixel = [&](int k) { return p.doubled[(eight >> (16 * k)) & 0xFF]; };
    uint64_t a = pixel(0), b = pixel(1), c = pixel(2), d = pixel(3);
    uint64_t w0 = a | b << 48, w1 = b >> 16 | c << 32, w2 = c >> 32 | d << 16;
    std::memcpy(rgb, &w0, 8);
    std::memcpy(rgb + 8, &w1, 8);
    std::memcpy(rgb + 16, &w2, 8);
}

// Any eight dots' 24 bytes: one lookup a dot, merged into three stores.
void store_eight(uint8_t *rgb, const PackedPalette &p, uint64_t eight) {
    uint64_t c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = p.colour[(eight >> (8 * k)) & 0xFF];
    uint64_t w0 = c[0] | c[1] << 24 | c[2] << 48;
    uint64_t w1 = c[2] >> 16 | c[3] << 8 | c[4] << 32 | c[5] << 56;
    uint64_t w2 = c[5] >> 8 | c[6] << 16 | c[7] << 40;
    std::memcpy(rgb, &w0, 8);
    std::memcpy(rgb + 8, &w1, 8);
    std::memcpy(rgb + 16, &w2, 8);
}

// Mode 13h's frames are all doubled pixels, border included, which take
// half the lookups; any other eight dots one lookup each.
void convert_row_256(const uint8_t *dots, int width, const PackedPalette &p, uint8_t *rgb) {
    int x = 0;
    for (; x + 8 <= width; x += 8, rgb += 24) {
        uint64_t eight;
        std::memcpy(&eight, dots + x, 8);
        if (four_doubled_pixels(eight))
            store_four_doubled(rgb, p, eight);
        else
            store_eight(rgb, p, eight);
    }
    for (; x < width; ++x, rgb += 3)
        std::memcpy(rgb, &p.colour[dots[x]], 3);
}

void convert_row_16(const uint8_t *dots, int width, const PackedPalette &p, uint8_t *rgb) {
    int x = 0;
    for (; x + 4 <= width; x += 4, rgb += 12) {
        store_two_pairs(rgb, p.pair[(dots[x] & 15) << 4 | (dots[x + 1] & 15)],
                        p.pair[(dots[x + 2] & 15) << 4 | (dots[x + 3] & 15)]);
    }
    for (; x < width; ++x, rgb += 3)
        std::memcpy(rgb, &p.colour[dots[x]], 3);
}

#if defined(TAVIR_HAVE_SSSE3_PATH) || defined(TAVIR_HAVE_WASM_SIMD_PATH)
// Sixteen dots at a time: each colour channel looked up by a byte shuffle of
// the dots' indices, then the three channels interleaved into 48 RGB bytes.
struct InterleaveMasks {
    uint8_t of[3][3][16]; // [output block][channel][byte]
    InterleaveMasks() {
        for (int block = 0; block < 3; ++block)
            for (int channel = 0; channel < 3; ++channel)
                for (int k = 0; k < 16; ++k) {
                    int at = block * 16 + k;
                    of[block][channel][k] = at % 3 == channel ? uint8_t(at / 3) : 0x80;
                }
    }
};
#endif

#ifdef TAVIR_HAVE_WASM_SIMD_PATH
// The same with WebAssembly's byte swizzle, which gives 0 for the masks'
// out-of-range indices as the x86 shuffle does for their top bit.
void convert_row_16_wasm(const uint8_t *dots, int width, const PackedPalette &p, uint8_t *rgb) {
    static const InterleaveMasks masks;
    v128_t table[3], mask[3][3];
    for (int c = 0; c < 3; ++c)
        table[c] = wasm_v128_load(p.levels[c]);
    for (int block = 0; block < 3; ++block)
        for (int c = 0; c < 3; ++c)
            mask[block][c] = wasm_v128_load(masks.of[block][c]);
    const v128_t low = wasm_i8x16_splat(0x0F);
    int x = 0;
    for (; x + 16 <= width; x += 16, rgb += 48) {
        v128_t index = wasm_v128_and(wasm_v128_load(dots + x), low);
        v128_t channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = wasm_i8x16_swizzle(table[c], index);
        for (int block = 0; block < 3; ++block) {
            v128_t out = wasm_v128_or(wasm_v128_or(wasm_i8x16_swizzle(channel[0], mask[block][0]),
                                                   wasm_i8x16_swizzle(channel[1], mask[block][1])),
                                      wasm_i8x16_swizzle(channel[2], mask[block][2]));
            wasm_v128_store(rgb + 16 * block, out);
        }
    }
    for (; x < width; ++x, rgb += 3)
        std::memcpy(rgb, &p.colour[dots[x] & 15], 3);
}
#endif

#ifdef TAVIR_HAVE_SSSE3_PATH
__attribute__((target("ssse3"))) void convert_row_16_ssse3(const uint8_t *dots, int width,
                                                           const PackedPalette &p, uint8_t *rgb) {
    static const InterleaveMasks masks;
    __m128i table[3], mask[3][3];
    for (int c = 0; c < 3; ++c)
        table[c] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p.levels[c]));
    for (int block = 0; block < 3; ++block)
        for (int c = 0; c < 3; ++c)
            mask[block][c] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(masks.of[block][c]));
    const __m128i low = _mm_set1_epi8(0x0F);
    int x = 0;
    for (; x + 16 <= width; x += 16, rgb += 48) {
        __m128i index =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(dots + x)), low);
        __m128i channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = _mm_shuffle_epi8(table[c], index);
        for (int block = 0; block < 3; ++block) {
            __m128i out = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(channel[0], mask[block][0]),
                                                    _mm_shuffle_epi8(channel[1], mask[block][1])),
                                       _mm_shuffle_epi8(channel[2], mask[block][2]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(rgb + 16 * block), out);
        }
    }
    for (; x < width; ++x, rgb += 3)
        std::memcpy(rgb, &p.colour[dots[x] & 15], 3);
}

// The same, 32 dots at a time: each 128-bit lane makes the 48 bytes of its
// 16 dots as above, and the lanes' six blocks are put in order for three
// 32-byte stores.
__attribute__((target("avx2"))) void convert_row_16_avx2(const uint8_t *dots, int width,
                                                         const PackedPalette &p, uint8_t *rgb) {
    static const InterleaveMasks masks;
    __m256i table[3], mask[3][3];
    for (int c = 0; c < 3; ++c)
        table[c] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(p.levels[c])));
    for (int block = 0; block < 3; ++block)
        for (int c = 0; c < 3; ++c)
            mask[block][c] = _mm256_broadcastsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(masks.of[block][c])));
    const __m256i low = _mm256_set1_epi8(0x0F);
    int x = 0;
    for (; x + 32 <= width; x += 32, rgb += 96) {
        __m256i index =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(dots + x)), low);
        __m256i channel[3];
        for (int c = 0; c < 3; ++c)
            channel[c] = _mm256_shuffle_epi8(table[c], index);
        __m256i block[3]; // [lane 0's block k, lane 1's block k]
        for (int k = 0; k < 3; ++k)
            block[k] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(channel[0], mask[k][0]),
                                                       _mm256_shuffle_epi8(channel[1], mask[k][1])),
                                       _mm256_shuffle_epi8(channel[2], mask[k][2]));
        __m256i *out = reinterpret_cast<__m256i *>(rgb);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(block[0], block[1], 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(block[2], block[0], 0x30));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(block[1], block[2], 0x31));
    }
    if (x < width)
        convert_row_16_ssse3(dots + x, width - x, p, rgb);
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

bool has_ssse3() {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}
#endif

using RowConverter = void (*)(const uint8_t *dots, int width, const PackedPalette &p, uint8_t *rgb);

RowConverter converter_for(PaletteKind kind) {
    if (kind == PaletteKind::Ega64 || kind == PaletteKind::Dac)
        return convert_row_256;
#ifdef TAVIR_HAVE_SSSE3_PATH
    if (has_avx2())
        return convert_row_16_avx2;
    if (has_ssse3())
        return convert_row_16_ssse3;
#endif
#ifdef TAVIR_HAVE_WASM_SIMD_PATH
    return convert_row_16_wasm;
#endif
    return convert_row_16;
}

} // namespace

void to_picture(const IndexedFrame &frame, Picture &out, Phosphor phosphor) {
    out.width = frame.width;
    out.height = frame.height * frame.line_repeat;
    size_t row_bytes = static_cast<size_t>(out.width) * 3;
    out.rgb.resize(row_bytes * out.height);
    // A DAC frame's palette is its own, packed afresh (a few hundred stores
    // against a frame's hundreds of thousands).
    std::optional<PackedPalette> own;
    if (frame.palette == PaletteKind::Dac)
        own.emplace(dac_table(frame.dac).data());
    const PackedPalette &palette = own ? *own : packed_palette(frame.palette, phosphor);
    RowConverter convert = converter_for(frame.palette);
    for (int y = 0; y < frame.height; ++y) {
        uint8_t *first = out.rgb.data() + row_bytes * (static_cast<size_t>(y) * frame.line_repeat);
        convert(frame.row(y), frame.width, palette, first);
        for (int k = 1; k < frame.line_repeat; ++k)
            std::memcpy(first + row_bytes * k, first, row_bytes);
    }
}

Picture to_picture(const IndexedFrame &frame, Phosphor phosphor) {
    Picture out;
    to_picture(frame, out, phosphor);
    return out;
}

Picture side_by_side(const std::vector<Picture> &pictures) {
    Picture out;
    for (const Picture &p : pictures) {
        out.width += p.width;
        out.height = std::max(out.height, p.height);
    }
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    int left = 0;
    for (const Picture &p : pictures) {
        for (int y = 0; y < p.height; ++y)
            std::memcpy(&out.rgb[(static_cast<size_t>(y) * out.width + left) * 3],
                        &p.rgb[static_cast<size_t>(y) * p.width * 3],
                        static_cast<size_t>(p.width) * 3);
        left += p.width;
    }
    return out;
}

Rgb pixel_at(const Picture &picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return {};
    size_t i = (static_cast<size_t>(y) * picture.width + x) * 3;
    return {picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]};
}

} // namespace sim
