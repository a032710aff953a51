// SPDX-License-Identifier: MIT
// The only writer of file descriptors 1 and 2.
#include "standard_output.h"

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system.h"
#include "write_fully.h"

namespace kiro {

namespace {

constexpr int output_fd = 1;

struct StandardOutput {
    int terminal = -1;  // not yet asked
    std::size_t used = 0;
    char buffer[1 << 16];
};
StandardOutput out;

// Lost output is never reported as success: the first failed write ends the program, with
// one line on standard error, before any more input is read or key awaited.
[[noreturn]] void end_on_write_error(int error) {
    report_system_error("write error", error);
    std::exit(1);
}

void write_all(const char* data, std::size_t size) {
    if (const int error = write_fully(output_fd, data, size)) end_on_write_error(error);
}

}  // namespace

void report_system_error(std::string_view subject, int error) {
    std::string line = "kiro: ";
    line.append(subject).append(": ").append(std::strerror(error)).append("\n");
    [[maybe_unused]] const long ignored = system::write_bytes(2, line.data(), line.size());
}

bool output_is_terminal() {
    if (out.terminal < 0) out.terminal = system::is_terminal(output_fd) ? 1 : 0;
    return out.terminal == 1;
}

void flush_output() {
    const std::size_t used = out.used;
    out.used = 0;
    write_all(out.buffer, used);
}

void write_closing_colour() {
    write_output("\x1b[37m");
    if (output_is_terminal()) write_output("\x1b[0m");  // attributes off
}

char* output_space(std::size_t size) {
    assert(size <= sizeof out.buffer / 16);
    if (out.used + size > sizeof out.buffer) flush_output();
    return out.buffer + out.used;
}

void commit_output(std::size_t used) {
    out.used += used;
    if (out.terminal != 0 && output_is_terminal()) flush_output();
}

// A large text (a listing's block) goes out as it stands, without a copy.
void write_output(std::string_view text) {
    if (text.size() >= sizeof out.buffer / 4) {
        flush_output();
        return write_all(text.data(), text.size());
    }
    std::memcpy(output_space(text.size()), text.data(), text.size());
    commit_output(text.size());
}

void end_program(int status) {
    flush_output();
    std::exit(status);
}

}  // namespace kiro
