#include "support/run_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

std::string slurp(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProcessResult run_process(const std::string &exe, const std::vector<std::string> &args) {
    FaultResult result = run_under_fault(exe, args, FaultSetup{});
    if (result.timed_out)
        result.err += "(the run hung, and was killed)\n";
    return result;
}

bool waits_for_fifo_reader(int pid) {
    return slurp("/proc/" + std::to_string(pid) + "/wchan") == "wait_for_partner";
}

FaultResult run_under_fault(const std::string &exe, const std::vector<std::string> &args,
                            const FaultSetup &setup) {
    ScratchDir capture;
    std::string out_path = setup.stdout_path.empty() ? capture.path("out") : setup.stdout_path;
    std::string err_path = capture.path("err");
    std::vector<std::string> words = {exe};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipe_fds[2] = {-1, -1};
    pid_t writer = -1;
    if (setup.input == FaultSetup::Input::EndlessPipe) {
        if (pipe(pipe_fds) != 0)
            throw std::runtime_error("no pipe");
        writer = fork();
        if (writer == 0) {
            close(pipe_fds[0]);
            std::string text;
            while (text.size() < 65536)
                text += setup.pipe_text;
            while (write(pipe_fds[1], text.data(), text.size()) > 0) {
            }
            _exit(0);
        }
    }
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        int in = setup.input == FaultSetup::Input::EndlessPipe ? pipe_fds[0]
                                                               : open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        if (setup.stdout_path == "-")
            close(1); // last, so that no file opened here takes its number
        else
            dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        if (pipe_fds[1] >= 0)
            close(pipe_fds[1]);
        if (!setup.work_dir.empty() && chdir(setup.work_dir.c_str()) != 0)
            _exit(126);
        if (setup.address_space_kb > 0) {
            rlimit limit{rlim_t(setup.address_space_kb) * 1024,
                         rlim_t(setup.address_space_kb) * 1024};
            setrlimit(RLIMIT_AS, &limit);
        }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    setpgid(child, child); // as the child does, whichever runs first
    if (pipe_fds[0] >= 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
    }
    FaultResult result;
    bool cued = !setup.cue && !setup.cue_on;
    auto start = std::chrono::steady_clock::now();
    int raw = 0;
    rusage usage{};
    for (;;) {
        pid_t done = wait4(child, &raw, WNOHANG, &usage);
        if (done == child)
            break;
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > setup.timeout_seconds && !result.timed_out) {
            result.timed_out = true;
            kill(-child, SIGKILL);
        }
        if (!cued && (setup.cue_on ? setup.cue_on(child) : setup.cue())) {
            if (setup.signal)
                kill(child, setup.signal);
            if (setup.at_cue)
                setup.at_cue();
            cued = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-child, SIGKILL); // what the run started and left
    if (writer > 0) {
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.signal_that_ended = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    result.peak_rss_kb = usage.ru_maxrss;
    result.out = setup.stdout_path.empty() ? slurp(out_path) : "";
    result.err = slurp(err_path);
    return result;
}

ScratchDir::ScratchDir() {
    std::random_device seed;
    root_ = std::filesystem::temp_directory_path() /
            ("tavir-test-" + std::to_string(seed()) + std::to_string(seed()));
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

} // namespace testing_support
