#include "host/runner.h"

int monochart_main(int argc, char **argv);

namespace {

const char kOwnHelp[] =
    "the program takes no switches; any key goes from the character set to the\n"
    "attribute chart and then ends it. It needs mode 7 (--machine mda, or cga+mda or\n"
    "vga with --start-mode 7).\n";

} // namespace

int main(int argc, char **argv) {
    return frontend::run({"monochart", "mda", monochart_main, kOwnHelp}, argc, argv);
}
