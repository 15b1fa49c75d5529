// Build-time maker of the manual pages: a page's text with its option
// section made from the option table, so that the page cannot list an option
// the runner lacks, or miss one it has.
//
//   man_page TEMPLATE OUT PROGRAM DEFAULT_MACHINE VERSION
//
// @OPTIONS@ in the template becomes the options, @VERSION@ the version.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/machine_list.h"
#include "host/option_table.h"
#include "host/options.h"

namespace {

// Text as roff shows it: a minus is \-, a backslash \e, and no line starts
// with a control character.
std::string roff(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string lower(std::string text) {
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string option_section(const frontend::ProgramInfo &program) {
    std::string out;
    for (const frontend::OptionSpec &row : frontend::option_table()) {
        out += ".TP\n";
        std::string value = lower(row.value_word);
        if (row.value_word.empty())
            out += ".B " + roff(row.name) + "\n";
        else if (row.kind == frontend::ValueKind::Optional)
            out += ".BR " + roff(row.name) + " [=\\fI" + roff(value) + "\\fP]\n";
        else
            out += ".BI " + roff(row.name) + " \" " + roff(value) + "\"\n";
        std::string text = frontend::option_description(row, program);
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
        out += roff(text) + ".\n";
    }
    return out;
}

void replace_all(std::string &text, const std::string &from, const std::string &to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: man_page TEMPLATE OUT PROGRAM DEFAULT_MACHINE VERSION\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    if (!in || page.find("@OPTIONS@\n") == std::string::npos) {
        std::fprintf(stderr, "man_page: %s has no @OPTIONS@ line\n", argv[1]);
        return 1;
    }
    frontend::ProgramInfo program{argv[3], argv[4], nullptr};
    replace_all(page, "@OPTIONS@\n", option_section(program));
    replace_all(page, "@VERSION@", argv[5]);
    // The rates as the machine's own timing has them.
    using frontend::frame_rate_text;
    replace_all(page, "@FRAME_RATES@",
                frame_rate_text("cga", 3) + " for the CGA, " + frame_rate_text("ega", 3) +
                    " for the EGA's text modes and " + frame_rate_text("ega", 4) +
                    " for its graphics modes, " + frame_rate_text("vga", 3) + " for the VGA, " +
                    frame_rate_text("mda", 7) + " for the MDA");
    replace_all(page, "@MDA_RATE@", frame_rate_text("mda", 7));
    std::ofstream out(argv[2]);
    out << page;
    out.close();
    if (!out) {
        std::fprintf(stderr, "man_page: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
