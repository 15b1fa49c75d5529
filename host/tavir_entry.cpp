#include "host/runner.h"

int tavir_main(int argc, char **argv);

namespace {

const char kOwnHelp[] =
    "the program's switches (any letter case):\n"
    "  /CGA                 the menu on the colour adapter, in mode 5\n"
    "  /CGA0, /CGA1, /CGA2  the same with palette 0, 1 (the default) or 2\n"
    "  /MDA                 the menu on the monochrome adapter, in mode 7 (wins over\n"
    "                       /CGA)\n"
    "the program's keys:\n"
    "  Up, Down, Enter      move in the menu and pick an entry\n"
    "  0 to 7               on a test screen, flip bit 0 to 7 of 3D8h (mode control)\n"
    "  a to h               on a test screen, flip bit 0 to 7 of 3D9h (colour select)\n"
    "  Esc                  back to the menu; on the menu, leave (as Exit does)\n"
    "  Space                the next help page\n";

} // namespace

int main(int argc, char **argv) {
    return frontend::run({"tavir", "cga", tavir_main, kOwnHelp}, argc, argv);
}
