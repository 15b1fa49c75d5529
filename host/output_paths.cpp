#include "host/output_paths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace frontend {
namespace fs = std::filesystem;

namespace {

// One spelling for each file, so that "x" and "./x" are the same output.
std::string same_file_key(const NamedPath &named) {
    if (named.standard_output)
        return "\n(standard output)"; // no path is spelled so
    const std::string &path = named.path;
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path : full.string();
}

std::string why_not_writable(const NamedPath &output) {
    if (output.standard_output)
        return "";
    const std::string &path = output.path;
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (fs::exists(status)) {
        if (fs::is_directory(status))
            return shown(path) + " (" + output.named_by + ") is a folder, not a file";
        if (!fs::is_regular_file(status) && !fs::is_character_file(status) && !fs::is_fifo(status))
            return shown(path) + " (" + output.named_by +
                   ") is neither a file, a character device nor a FIFO; it is not replaced";
        if (access(path.c_str(), W_OK) != 0)
            return "cannot write " + shown(path) + " (" + output.named_by +
                   "): " + std::strerror(errno);
    }
    return "";
}

} // namespace

std::string check_output_paths(const std::vector<NamedPath> &outputs,
                               const std::vector<NamedPath> &inputs) {
    // By spelling, so that a script of many outputs is checked in n log n.
    std::map<std::string, const NamedPath *> seen;
    for (const NamedPath &input : inputs)
        seen.emplace(same_file_key(input), &input);
    for (const NamedPath &output : outputs) {
        auto [at, fresh] = seen.emplace(same_file_key(output), &output);
        if (!fresh)
            return shown_output(output) + " is named twice, by " + at->second->named_by + " and " +
                   output.named_by;
    }
    for (const NamedPath &output : outputs)
        if (std::string reason = why_not_writable(output); !reason.empty())
            return reason;
    return "";
}

std::string shown_output(const NamedPath &output) {
    return output.standard_output ? "standard output" : shown(output.path);
}

std::string shown(const std::string &text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    size_t taken = 0;
    for (; taken < text.size(); ++taken) {
        unsigned char c = static_cast<unsigned char>(text[taken]);
        bool control = c < 0x20 || c == 0x7F;
        if (out.size() + (control ? 4 : 1) > max_shown_chars)
            break;
        if (control) {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += char(c);
        }
    }
    if (taken < text.size())
        out += "... (cut: " + std::to_string(text.size()) + " bytes in all)";
    return out;
}

} // namespace frontend
