// The machine's memories cost only the pages a run uses: after power-on the
// RAM, the CGA's extra planes and the EGA/VGA memory the BIOS did not clear
// are still pages the kernel has never handed out (mincore sees them as not
// resident), however large the memory is.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "sim/cga/adapter.h"
#include "sim/ega_vga/adapter.h"
#include "sim_test_helpers.h"

using namespace sim_tests;

namespace {

size_t resident_pages(const uint8_t *bytes, size_t size) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    if (mincore(const_cast<uint8_t *>(bytes), size, resident.data()) != 0)
        ADD_FAILURE() << "mincore failed";
    size_t count = 0;
    for (unsigned char r : resident)
        count += r & 1;
    return count;
}

struct PagesCase {
    const char *preset;
    size_t ram_pages;       // of 160: the interrupt vectors and the BIOS data area
    size_t cga_extra_pages; // of 12 in planes 1-3: the plane hardware's clear
    size_t ega_vga_pages;   // of 64 in the four planes: the 32 KB text window the mode set
                            // cleared, which odd/even addressing spreads over planes 0 and 1,
                            // and the 8 KB of character map 0 its font load wrote in plane 2
};

void PrintTo(const PagesCase &c, std::ostream *out) {
    *out << c.preset;
}

class MemoryAtPowerOn : public ::testing::TestWithParam<PagesCase> {};

TEST_P(MemoryAtPowerOn, HoldsOnlyThePagesTheBiosWrote) {
    const PagesCase &c = GetParam();
    sim::Machine m(machine_options(c.preset));

    EXPECT_LE(resident_pages(m.ram().data(), m.ram().size()), c.ram_pages);
    if (const sim::CgaState *cga = sim::cga_state(m.video_cards())) {
        size_t extra = 0;
        for (int p = 1; p < 4; ++p)
            extra += resident_pages(cga->planes[p].data(), cga->planes[p].size());
        EXPECT_LE(extra, c.cga_extra_pages);
    }
    if (const sim::EgaVgaState *ega_vga = sim::ega_vga_state(m.video_cards())) {
        size_t pages = 0;
        for (const auto &plane : ega_vga->planes)
            pages += resident_pages(plane.data(), plane.size());
        EXPECT_LE(pages, c.ega_vga_pages);
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, MemoryAtPowerOn,
                         ::testing::Values(PagesCase{"cga", 1, 0, 0}, PagesCase{"mda", 1, 0, 0},
                                           PagesCase{"cga+mda", 1, 0, 0},
                                           PagesCase{"cga-planes", 1, 12, 0},
                                           PagesCase{"ega", 1, 0, 18}, PagesCase{"vga", 1, 0, 18}),
                         [](const auto &info) {
                             std::string name = info.param.preset;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
