// SPDX-License-Identifier: MIT
// Runs the built kiro binary with arguments and standard input, and captures what it wrote.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kiro_test {

struct KiroRun {
    std::vector<std::string> arguments;
    std::string input;                // standard input; a file, not a terminal
    bool close_input = false;         // standard input closed, as with <&-
    bool hold_input = false;          // input through a pipe held open: reads past it wait
    bool pipe_input = false;          // input through a pipe, closed once it is all written
    std::string output_path;          // standard output goes here instead of being captured
    bool append_output = false;       // behind what output_path holds, as with >>
    bool close_output = false;        // standard output closed, as with >&-
    bool output_reader_gone = false;  // standard output a pipe whose reader has closed it
    bool ignore_sigpipe = false;      // as a parent that ignores SIGPIPE leaves it
    long file_size_limit = -1;        // bytes, as with ulimit -f
    long stack_limit = -1;            // bytes, as with ulimit -s
    long process_limit = -1;          // the user's processes and threads, as with ulimit -u
    std::string binary;               // another copy of kiro to run; empty: the one built
    bool as_nobody = false;           // when run by root: as user nobody, whom permissions stop
    double timeout_seconds = 20;
    std::function<void(pid_t)> while_running;  // called with the program's process id
};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + the signal that ended it
    bool timed_out = false;
    long peak_rss_kib = 0;
};

RunResult spawn_kiro(const KiroRun& run);
RunResult spawn_kiro(std::vector<std::string> arguments, std::string input = {});

// A file in a fresh temporary folder that lives as long as the test program.
std::string temporary_file(const std::string& name, const std::string& content);

// The whole content of a file.
std::string read_file(const std::string& path);

inline const std::string escape = "\x1b";

}  // namespace kiro_test
