#include "host/runner.h"

int tavir_main(int argc, char **argv);

int main(int argc, char **argv) {
    return frontend::run({"tavir", "cga", tavir_main}, argc, argv);
}
