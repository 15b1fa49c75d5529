#include "program_data.h"

#include <cstdint>
#include <vector>

// Made by the linker around the sections the build renamed the programs'
// variables into (src/CMakeLists.txt); weak, so that a program without any
// still links.
extern "C" {
extern char __start_program_data[] __attribute__((weak));
extern char __stop_program_data[] __attribute__((weak));
extern char __start_program_bss[] __attribute__((weak));
extern char __stop_program_bss[] __attribute__((weak));
}

namespace simulated {
namespace {

struct Range {
    char *begin, *end;
    size_t size() const { return begin && end > begin ? size_t(end - begin) : 0; }
};

Range ranges[] = {{__start_program_data, __stop_program_data},
                  {__start_program_bss, __stop_program_bss}};

// Copied byte by byte, unseen by the address sanitizer: the block holds the
// red zones it keeps between variables, which no variable's access touches.
__attribute__((no_sanitize("address"))) void copy(volatile char *to, const volatile char *from,
                                                  size_t size) {
    for (size_t k = 0; k < size; ++k)
        to[k] = from[k];
}

// The block as it was when the process started, taken before main: the
// program code's variables all have constant initial values, set before any
// constructor runs.
struct Snapshot {
    std::vector<char> bytes;
    Snapshot() {
        for (const Range &range : ranges) {
            size_t at = bytes.size();
            bytes.resize(at + range.size());
            copy(bytes.data() + at, range.begin, range.size());
        }
    }
};

const Snapshot &snapshot() {
    static const Snapshot taken;
    return taken;
}
const Snapshot &taken_at_start = snapshot();

} // namespace

void restore_program_data() {
    const char *from = snapshot().bytes.data();
    for (const Range &range : ranges) {
        copy(range.begin, from, range.size());
        from += range.size();
    }
}

size_t program_data_size() {
    return snapshot().bytes.size();
}

} // namespace simulated
