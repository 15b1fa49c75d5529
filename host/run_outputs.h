// A run's output files, made visible together or not at all. Each is written
// under a temporary name in its own folder as the run goes, and all are
// renamed into place at the end; on any failure, and when SIGTERM, SIGHUP or
// SIGINT ends the run at any moment before the outputs are all in place,
// every temporary file is removed and every file an output replaced is put
// back. Standard output, a character device or a FIFO cannot be replaced:
// what goes there is held until the end and written in place first, so that
// a failed write there still leaves no file.
#pragma once

#include <string>
#include <vector>

#include "host/output_paths.h"

namespace frontend {

class RunOutputs {
  public:
    // Catches SIGTERM, SIGHUP and SIGINT for as long as it lives (the signal
    // handler removes the temporary files, says so on standard error as
    // "PROGRAM: ended by SIGTERM ..." and exits with 128 + the signal's
    // number), and lets a write to a closed pipe or past the file size limit
    // fail as a write instead of ending the process.
    explicit RunOutputs(const char *program_name);
    ~RunOutputs(); // discards whatever was not committed
    RunOutputs(const RunOutputs &) = delete;
    RunOutputs &operator=(const RunOutputs &) = delete;

    // Makes the temporary file of an output; its index, or -1 with the
    // reason in `reason`.
    int reserve(const NamedPath &output, std::string &reason);
    // Writes the whole contents of output `index`, replacing what an earlier
    // write put there; empty, or the reason it failed ("cannot write PATH
    // (--dump): No space left on device").
    std::string write(int index, const std::string &contents);
    // Adds bytes to the end of output `index` (a recording written as it is
    // made); empty, or the reason it failed, as write().
    std::string append(int index, const std::string &bytes);
    // Writes the streams, then renames every output written into place
    // (those never written are dropped); empty, or the reason, in which case
    // nothing is left and what was replaced is back. A caught signal that
    // comes before the last rename ends the run as at any other moment.
    std::string commit();
    // Removes every temporary file.
    void discard();

  private:
    // Gives the signals back to their earlier handling, as the outputs go.
    void release_signals();
    struct Output {
        NamedPath named;
        int folder = -1;   // the temporary file's folder, held open: it is found if renamed
        std::string temp;  // the temporary file's name in it; empty for a stream
        std::string place; // where it goes: the path, symbolic links followed
        std::string held;  // a stream's contents
        bool written = false;
    };
    std::string put(int index, const std::string &bytes, int mode);
    std::string write_streams();
    std::string place_files();
    std::vector<Output> outputs_;
};

// A temporary file made outside a run's outputs (the window's recording and
// screenshots), removed too when a caught signal ends the run while it is
// there. The path is kept as given; forget it once renamed or removed.
void track_temp_file(const std::string &path);
void forget_temp_file(const std::string &path);

// What a run that cannot go on leaves, from anywhere (the display gone):
// every temporary file removed, as a signal would.
void remove_temp_files();

// Writes all of text to a file descriptor; false with errno set when a write
// fails.
bool write_all(int fd, const char *data, size_t size);

// One file on its own (the window's screenshots): written under a temporary
// name beside it and renamed into place. Empty, or the cause of the failure
// ("No space left on device"), with nothing left behind.
std::string write_file_whole(const std::string &path, const std::string &contents);

} // namespace frontend
