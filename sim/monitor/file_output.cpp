#include "sim/monitor/file_output.h"

#include <unistd.h>

namespace sim {

bool write_whole_file(const std::string &path, const std::function<bool(std::FILE *)> &fill) {
    std::string temp = path + ".tmp" + std::to_string(getpid());
    std::FILE *file = std::fopen(temp.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fill(file);
    ok = (std::fclose(file) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return false;
}

bool write_whole_file(const std::string &path, const std::string &text) {
    return write_whole_file(path, [&text](std::FILE *file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
}

} // namespace sim
