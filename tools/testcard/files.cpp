/*
 * Fills a sibling file with ".part" added to its name, then renames it over the target, so a
 * failed write throws and leaves an earlier target as it was.
 */
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace testcard {

void write_atomically(const std::filesystem::path &path,
                      const std::function<bool(std::FILE *)> &fill) {
    std::filesystem::path temporary = path;
    temporary += ".part";
    std::FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot create " + temporary.string() + ": " +
                                 std::strerror(errno));
    const bool filled = fill(file);
    // Buffered data may fail to go out only now, so flush and close count too; the file is closed
    // even when the callback returned false.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (!filled || !flushed || !closed) {
        std::filesystem::remove(temporary);
        throw std::runtime_error("cannot write " + temporary.string());
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary);
        throw std::runtime_error("cannot rename " + temporary.string() + " to " + path.string() +
                                 ": " + error.message());
    }
}

void write_bytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
    write_atomically(path, [&](std::FILE *file) {
        // An empty vector succeeds, since 0 bytes written equals its size, and yields an empty
        // file.
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

} // namespace testcard
