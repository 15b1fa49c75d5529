// The translator test's reference: the case table built by the host's
// compiler, its lines on standard output.
#include <cstdio>

#include "driver.h"

namespace {
void write_line(const char *text, u16 length) {
    std::fwrite(text, 1, length, stdout);
}
} // namespace

int main(int argc, char **argv) {
    u16 first, count;
    if (!table_test::case_range(argc, argv, first, count)) {
        std::fprintf(stderr, "usage: %s [FIRST [COUNT]]\n", argv[0]);
        return 2;
    }
    table_test::run_cases(write_line, first, count);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
