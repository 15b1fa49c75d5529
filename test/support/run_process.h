// Runs a host executable as a user would and collects what it leaves: the
// exit status, its standard output and error, and files it wrote.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_support {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Standard input /dev/null, no display; a run in its own process group, as
// run_under_fault.
ProcessResult run_process(const std::string &exe, const std::vector<std::string> &args);

// A run under the conditions of a fault: where standard input and output come
// from, a bound on its address space, a signal sent or a change made while it
// runs.
struct FaultSetup {
    enum class Input { Null, EndlessPipe } input = Input::Null;
    std::string pipe_text = "Up\n"; // written to the pipe again and again
    std::string stdout_path = "";   // empty: captured; "-" closed
    std::string work_dir = "";      // the run's current folder (empty: as the test's)
    long address_space_kb = 0;      // ulimit -v, when above 0
    // Once cue() holds (or cue_on(pid), which may look at the process in
    // /proc): the signal is sent (when not 0) and at_cue() runs.
    int signal = 0;
    std::function<bool()> cue;
    std::function<bool(int pid)> cue_on;
    std::function<void()> at_cue;
    // Only a hung run reaches it; the run and every process it started are
    // then killed.
    double timeout_seconds = 600;
};

struct FaultResult : ProcessResult {
    int signal_that_ended = 0; // the run was killed by it (not handled)
    long peak_rss_kb = 0;
    bool timed_out = false;
};

// The run is in a process group of its own, and whatever of the group is
// left when it ends (a child it started) is killed.
FaultResult run_under_fault(const std::string &exe, const std::vector<std::string> &args,
                            const FaultSetup &setup);

// Whether the process waits in opening a FIFO that has no reader yet: an
// output written in place at the end of a run.
bool waits_for_fifo_reader(int pid);

// A fresh folder for one test's output files, removed afterwards.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    std::string path(const std::string &name) const { return (root_ / name).string(); }
    const std::filesystem::path &root() const { return root_; }
    std::vector<std::string> files() const;

  private:
    std::filesystem::path root_;
};

nlohmann::json read_json(const std::string &path);
// A file's whole contents; empty when it cannot be read.
std::string slurp(const std::filesystem::path &path);
std::vector<uint8_t> hex_to_bytes(const std::string &hex);

} // namespace testing_support
