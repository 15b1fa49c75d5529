// testcard: draws the electronic test card in every stored form.
//
//   testcard --out DIR   write the seven pictures as DIR/NAME.bin
//   testcard --png DIR   write a 640x480 preview of each form as DIR/testcard_FORM.png
//
// Both may be given at once. Failures are reported on standard error with a
// non-zero exit code; files already written stay complete.
#include "files.h"
#include "forms.h"
#include "preview.h"
#include "stored.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace {

struct Options {
    std::optional<std::filesystem::path> out;
    std::optional<std::filesystem::path> png;
};

std::optional<Options> parse(int argc, char **argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (i + 1 >= argc)
            return std::nullopt;
        if (word == "--out")
            options.out = argv[++i];
        else if (word == "--png")
            options.png = argv[++i];
        else
            return std::nullopt;
    }
    if (!options.out && !options.png)
        return std::nullopt;
    return options;
}

void require_directory(const std::filesystem::path &dir) {
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error))
        throw std::runtime_error("not a directory: " + dir.string());
}

void write_pictures(const std::filesystem::path &dir) {
    require_directory(dir);
    for (const auto &picture : testcard::stored_pictures())
        testcard::write_bytes(dir / (picture.name + ".bin"), picture.bytes);
}

void write_previews(const std::filesystem::path &dir) {
    require_directory(dir);
    for (const testcard::Form *form : {&testcard::form_320x200(), &testcard::form_640x200(),
                                       &testcard::form_160x100(), &testcard::form_planes()})
        testcard::write_preview(dir / ("testcard_" + form->name + ".png"), *form,
                                testcard::render(*form));
}

} // namespace

int main(int argc, char **argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: testcard [--out DIR] [--png DIR]\n");
        return 2;
    }
    try {
        if (options->out)
            write_pictures(*options->out);
        if (options->png)
            write_previews(*options->png);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "testcard: %s\n", error.what());
        return 1;
    }
    return 0;
}
