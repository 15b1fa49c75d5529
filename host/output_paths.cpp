#include "host/output_paths.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace frontend {
namespace fs = std::filesystem;

namespace {

std::string folder_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string name_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string identity(const struct stat &info) {
    return "\n" + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// One spelling for each file, so that "x", "./x", a link to x and the
// standard output that is x are the same output: an existing file or FIFO by
// its device and inode, anything else by its folder's full path and its name.
std::string same_file_key(const NamedPath &named) {
    struct stat info {};
    if (named.standard_output)
        return fstat(STDOUT_FILENO, &info) == 0 && !S_ISCHR(info.st_mode) ? identity(info)
                                                                          : "\n(standard output)";
    std::string place = followed_path(named.path);
    if (stat(place.c_str(), &info) == 0 && !S_ISCHR(info.st_mode))
        return identity(info);
    std::error_code error;
    std::string folder = folder_of(place);
    fs::path full = fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder, error), error);
    return error ? place : (full / name_of(place)).string();
}

struct Kind {
    OutputKind kind;
    const char *extension, *format, *writers;
};
// The kinds of output, each with its extension and who writes it.
constexpr Kind kKinds[] = {
    {OutputKind::Png, ".png", "PNG", "--shot and shot:"},
    {OutputKind::Gif, ".gif", "GIF", "--record"},
    {OutputKind::Json, ".json", "JSON", "--dump, dump: and --log"},
};
// Extensions of pictures and texts this runner never writes: a name ending so
// asks for what it would not get.
constexpr const char *kForeignExtensions[] = {".jpg", ".jpeg", ".bmp", ".webp", ".tif", ".tiff",
                                              ".ppm", ".apng", ".mp4", ".webm", ".avi", ".svg"};

std::string lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A name whose extension is another kind's than what its output writes.
std::string wrong_kind(const NamedPath &output) {
    if (output.kind == OutputKind::Any || output.standard_output)
        return "";
    std::string name = name_of(output.path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    std::string extension = lower(name.substr(dot));
    const Kind *own = nullptr, *named = nullptr;
    for (const Kind &kind : kKinds) {
        if (kind.kind == output.kind)
            own = &kind;
        if (extension == kind.extension)
            named = &kind;
    }
    bool foreign = false;
    for (const char *other : kForeignExtensions)
        foreign = foreign || extension == other;
    if (named == own || (!named && !foreign))
        return "";
    std::string kinds;
    for (const Kind &kind : kKinds)
        kinds += std::string(kinds.empty() ? "" : ", ") + kind.format + " (" + kind.extension +
                 ") for " + kind.writers;
    return shown(output.path) + " (" + output.named_by + "): a " + extension + " name for " +
           own->format + "; the kinds: " + kinds;
}

std::string why_not_writable(const NamedPath &output) {
    if (output.standard_output)
        return "";
    if (std::string reason = wrong_kind(output); !reason.empty())
        return reason;
    const std::string &path = output.path;
    auto cannot = [&](int error) {
        return "cannot write " + shown(path) + " (" + output.named_by +
               "): " + std::strerror(error);
    };
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (fs::exists(status)) {
        if (fs::is_directory(status))
            return shown(path) + " (" + output.named_by + ") is a folder, not a file";
        if (!fs::is_regular_file(status) && !fs::is_character_file(status) && !fs::is_fifo(status))
            return shown(path) + " (" + output.named_by +
                   ") is neither a file, a character device nor a FIFO; it is not replaced";
        if (access(path.c_str(), W_OK) != 0)
            return cannot(errno);
        if (!fs::is_regular_file(status))
            return "";
    }
    // The name the final rename makes: too long for its folder, it would
    // fail only after the whole run.
    std::string place = followed_path(path);
    std::string folder = folder_of(place);
    long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (most <= 0)
        most = NAME_MAX;
    if (name_of(place).size() > size_t(most) || place.size() >= PATH_MAX)
        return cannot(ENAMETOOLONG);
    return "";
}

} // namespace

bool names_standard_output(const std::string &path) {
    return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1" ||
           path == "/proc/thread-self/fd/1" ||
           path == "/proc/" + std::to_string(getpid()) + "/fd/1";
}

std::string followed_path(const std::string &path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        ssize_t size = readlink(at.c_str(), target, sizeof target);
        if (size <= 0 || size >= ssize_t(sizeof target))
            return at;
        std::string next(target, static_cast<size_t>(size));
        at = next[0] == '/' ? next : folder_of(at) + next;
    }
    return at;
}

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
