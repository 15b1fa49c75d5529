#include "host/run_outputs.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace frontend {
namespace {

constexpr int kCaughtSignals[] = {SIGTERM, SIGHUP, SIGINT};
// A write to a closed pipe, or past `ulimit -f`, fails with EPIPE or EFBIG
// instead of ending the process with the temporary files left behind.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// What the signal handler reads: the temporary files of the run, changed only
// with the caught signals blocked, and whether the outputs are in place.
std::vector<std::string> g_temp_files;
volatile sig_atomic_t g_committed = 0;
char g_messages[3][200];

struct sigaction g_saved_caught[3];
struct sigaction g_saved_ignored[2];
bool g_signals_caught = false;

const char *signal_name(int number) {
    switch (number) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "SIGINT";
    }
}

extern "C" void end_by_signal(int number) {
    if (g_committed)
        return; // every output is in place: the run ends as it would have
    for (const std::string &temp : g_temp_files)
        unlink(temp.c_str());
    for (size_t k = 0; k < 3; ++k)
        if (kCaughtSignals[k] == number) {
            ssize_t ignored = write(STDERR_FILENO, g_messages[k], std::strlen(g_messages[k]));
            (void)ignored;
        }
    _exit(128 + number);
}

sigset_t caught_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kCaughtSignals)
        sigaddset(&set, number);
    return set;
}

// The caught signals held back while the list of temporary files changes.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t set = caught_set();
        sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;

  private:
    sigset_t saved_;
};

std::string folder_of(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    return path.substr(0, slash + 1);
}

std::string failure(const NamedPath &output, int error) {
    return "cannot write " + shown_output(output) + " (" + output.named_by +
           "): " + std::strerror(error);
}

// Standard output, a character device or a FIFO: written in place.
bool is_stream(const NamedPath &output) {
    struct stat info {};
    return output.standard_output || (stat(output.path.c_str(), &info) == 0 &&
                                      (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)));
}

// A symbolic link stays one: the file it leads to is replaced (/dev/stdout
// redirected to a file is that file, not a new entry in /dev).
std::string followed(const std::string &path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target.string();
}

} // namespace

bool write_all(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

std::string write_file_whole(const std::string &path, const std::string &contents) {
    std::string temp = folder_of(path) + ".tavir-" + std::to_string(getpid()) + "-window.tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::strerror(errno);
    bool ok = write_all(fd, contents.data(), contents.size());
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (ok)
        return "";
    unlink(temp.c_str());
    return std::strerror(error);
}

RunOutputs::RunOutputs(const char *program_name) {
    g_temp_files.clear();
    g_committed = 0;
    for (size_t k = 0; k < 3; ++k)
        std::snprintf(g_messages[k], sizeof g_messages[k], "%s: ended by %s; no output written\n",
                      program_name, signal_name(kCaughtSignals[k]));
    struct sigaction action {};
    action.sa_handler = end_by_signal;
    action.sa_mask = caught_set();
    for (size_t k = 0; k < 3; ++k)
        sigaction(kCaughtSignals[k], &action, &g_saved_caught[k]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t k = 0; k < 2; ++k)
        sigaction(kIgnoredSignals[k], &ignore, &g_saved_ignored[k]);
    g_signals_caught = true;
}

void RunOutputs::release_signals() {
    if (!g_signals_caught)
        return;
    for (size_t k = 0; k < 3; ++k)
        sigaction(kCaughtSignals[k], &g_saved_caught[k], nullptr);
    for (size_t k = 0; k < 2; ++k)
        sigaction(kIgnoredSignals[k], &g_saved_ignored[k], nullptr);
    g_signals_caught = false;
}

RunOutputs::~RunOutputs() {
    discard();
    release_signals();
}

int RunOutputs::reserve(const NamedPath &output, std::string &reason) {
    static std::atomic<unsigned> counter{0};
    if (is_stream(output)) {
        outputs_.push_back({output, "", output.path, "", false});
        return static_cast<int>(outputs_.size() - 1);
    }
    std::string place = followed(output.path);
    std::string folder = folder_of(place);
    SignalsHeld held;
    g_temp_files.reserve(g_temp_files.size() + 1);
    outputs_.reserve(outputs_.size() + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + ".tavir-" + std::to_string(getpid()) + "-" +
                           std::to_string(counter++) + ".tmp";
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            reason = failure(output, errno);
            return -1;
        }
        close(fd);
        g_temp_files.push_back(temp);
        outputs_.push_back({output, temp, place, "", false});
        return static_cast<int>(outputs_.size() - 1);
    }
    reason = failure(output, EEXIST);
    return -1;
}

std::string RunOutputs::write(int index, const std::string &contents) {
    return put(index, contents, O_TRUNC);
}

std::string RunOutputs::append(int index, const std::string &bytes) {
    return put(index, bytes, O_APPEND);
}

// A stream's bytes are held until commit; a file's go into its temporary
// file, truncated first (O_TRUNC) or added to the end (O_APPEND).
std::string RunOutputs::put(int index, const std::string &bytes, int mode) {
    Output &output = outputs_.at(static_cast<size_t>(index));
    if (output.temp.empty()) {
        if (mode == O_TRUNC)
            output.held.clear();
        output.held += bytes;
        output.written = true;
        return "";
    }
    int fd = open(output.temp.c_str(), O_WRONLY | mode | O_CLOEXEC);
    if (fd < 0)
        return failure(output.named, errno);
    bool ok = write_all(fd, bytes.data(), bytes.size());
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        return failure(output.named, error);
    output.written = true;
    return "";
}

std::string RunOutputs::commit() {
    sigset_t set = caught_set(), saved, pending;
    sigprocmask(SIG_BLOCK, &set, &saved);
    sigpending(&pending);
    for (int number : kCaughtSignals)
        if (g_signals_caught && sigismember(&pending, number))
            sigprocmask(SIG_SETMASK, &saved, nullptr); // the handler ends the run here
    // What is written in place cannot be taken back: it goes first, so that
    // its failure leaves no file.
    std::string reason = write_streams();
    size_t placed = 0;
    for (; reason.empty() && placed < outputs_.size(); ++placed) {
        const Output &output = outputs_[placed];
        if (output.written && !output.temp.empty() &&
            std::rename(output.temp.c_str(), output.place.c_str()) != 0) {
            reason = failure(output.named, errno);
            break;
        }
    }
    for (size_t k = 0; k < outputs_.size(); ++k) {
        const Output &output = outputs_[k];
        if (output.temp.empty())
            continue;
        if (!output.written || k >= placed)
            unlink(output.temp.c_str());
        else if (!reason.empty()) // all or none: what this commit put in place goes again
            unlink(output.place.c_str());
    }
    outputs_.clear();
    g_temp_files.clear();
    if (reason.empty())
        g_committed = 1;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    return reason;
}

std::string RunOutputs::write_streams() {
    for (const Output &output : outputs_) {
        if (!output.written || !output.temp.empty())
            continue;
        int fd = output.named.standard_output
                     ? STDOUT_FILENO
                     : open(output.named.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return failure(output.named, errno);
        bool ok = write_all(fd, output.held.data(), output.held.size());
        int error = errno;
        if (fd != STDOUT_FILENO && close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (!ok)
            return failure(output.named, error);
    }
    return "";
}

void RunOutputs::discard() {
    SignalsHeld held;
    for (const Output &output : outputs_)
        if (!output.temp.empty())
            unlink(output.temp.c_str());
    outputs_.clear();
    g_temp_files.clear();
}

} // namespace frontend
