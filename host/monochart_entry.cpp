#include "host/runner.h"

int monochart_main(int argc, char **argv);

int main(int argc, char **argv) {
    return frontend::run({"monochart", "mda", monochart_main}, argc, argv);
}
