// Runs a host executable as a user would and collects what it leaves: the
// exit status, its standard output and error, and files it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

ProcessResult run_process(const std::string &exe, const std::vector<std::string> &args);

// A fresh folder for one test's output files, removed afterwards.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    std::string path(const std::string &name) const { return (root_ / name).string(); }
    std::vector<std::string> files() const;

  private:
    std::filesystem::path root_;
};

nlohmann::json read_json(const std::string &path);
// A file's whole contents; empty when it cannot be read.
std::string slurp(const std::filesystem::path &path);
std::vector<uint8_t> hex_to_bytes(const std::string &hex);

} // namespace e2e
