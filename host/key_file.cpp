/*
 * Reads a key script from a file or standard input in 64 KiB pieces and passes each to the
 * KeyScriptReader, which decides when to stop. A failed open or read and a refused script all end
 * in a RunnerError, the last worded by script_refusal.
 */
#include "host/key_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/options.h"
#include "host/output_paths.h"

namespace frontend {

std::string script_refusal(const ScriptParse &script, const std::string &source) {
    std::string where = source;
    if (script.line > 0)
        where += ", line " + std::to_string(script.line);
    if (!where.empty())
        where += ": ";
    if (script.bad_word.empty())
        return where + script.reason;
    return where + "bad key word '" + shown(script.bad_word) + "': " + script.reason;
}

void read_key_file(const std::string &path, KeyScriptReader &keys) {
    bool standard_input = path == "-";
    std::string shown_path = standard_input ? "standard input" : shown(path);
    // dup gives standard input a descriptor of its own, so the close calls below leave the
    // original open.
    int fd = standard_input ? dup(STDIN_FILENO) : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw RunnerError("cannot read key file " + shown_path +
                          " (--key-file): " + std::strerror(errno));
    // Opening a folder for reading succeeds, so it is caught here, before read fails with a vaguer
    // message.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        throw RunnerError("--key-file " + shown_path + " is a folder, not a file");
    }
    std::vector<char> buffer(64 * 1024);
    keys.begin_file_source();
    bool more = true;
    while (more) {
        ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // close may change errno, so the read's error is saved first.
            int error = errno;
            close(fd);
            throw RunnerError("cannot read key file " + shown_path +
                              " (--key-file): " + std::strerror(error));
        }
        // End of file and a refusal both end the loop; refused() tells them apart below.
        more = got > 0 && keys.feed(std::string_view(buffer.data(), size_t(got)));
    }
    close(fd);
    if (!keys.refused())
        keys.end_source();
    if (keys.refused())
        throw RunnerError(script_refusal(keys.result(), "--key-file " + shown_path));
}

} // namespace frontend
