#include "e2e/run_process.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace e2e {
namespace {

std::string shell_quote(const std::string &text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string slurp(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessResult run_process(const std::string &exe, const std::vector<std::string> &args) {
    ScratchDir capture;
    std::string command = shell_quote(exe);
    for (const auto &arg : args)
        command.append(" ").append(shell_quote(arg));
    command += " </dev/null >" + shell_quote(capture.path("out")) + " 2>" +
               shell_quote(capture.path("err"));
    // No display: the runner must never open a window under test.
    command = "env -u DISPLAY -u WAYLAND_DISPLAY " + command;
    int raw = std::system(command.c_str());
    ProcessResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = slurp(capture.path("out"));
    result.err = slurp(capture.path("err"));
    return result;
}

ScratchDir::ScratchDir() {
    std::random_device seed;
    root_ = std::filesystem::temp_directory_path() /
            ("tavir-e2e-" + std::to_string(seed()) + std::to_string(seed()));
    std::filesystem::create_directories(root_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> ScratchDir::files() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(root_))
        names.push_back(entry.path().filename().string());
    return names;
}

nlohmann::json read_json(const std::string &path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("no file " + path);
    return nlohmann::json::parse(in);
}

std::vector<uint8_t> hex_to_bytes(const std::string &hex) {
    std::vector<uint8_t> bytes;
    for (size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
    return bytes;
}

} // namespace e2e
