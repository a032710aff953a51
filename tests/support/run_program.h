// Runs the built kiro binary with arguments and standard input, and captures what it wrote.
#pragma once

#include <string>
#include <vector>

namespace kiro_test {

struct KiroRun {
    std::vector<std::string> arguments;
    std::string input;          // standard input; a file, not a terminal
    std::string output_path;    // standard output goes here instead of being captured
    bool close_output = false;  // standard output closed, as with >&-
    std::string binary;         // another copy of kiro to run; empty: the one built
    bool as_nobody = false;     // when run by root: as user nobody, whom permissions stop
    double timeout_seconds = 20;
};

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + the signal that ended it
    bool timed_out = false;
    long peak_rss_kib = 0;
};

RunResult run_kiro(const KiroRun& run);
RunResult run_kiro(std::vector<std::string> arguments, std::string input = {});

// A file in a fresh temporary folder that lives as long as the test program.
std::string temporary_file(const std::string& name, const std::string& content);

inline const std::string escape = "\x1b";

}  // namespace kiro_test
