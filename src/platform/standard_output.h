// SPDX-License-Identifier: MIT
// Standard output: written out at once on a terminal, held in one large buffer otherwise.
#pragma once

#include <cassert>
#include <cstddef>
#include <string_view>

namespace kiro {

bool output_is_terminal();
void write_output(std::string_view text);
void flush_output();

// One line on standard error, written at once: "kiro: ", the subject and the system's
// reason for the error number, as "kiro: write error: Broken pipe".
void report_system_error(std::string_view subject, int error);

// ESC [37m ends the usage box and the demo; a terminal also gets ESC [0m behind it, so that
// the user's shell is not left in white.
void write_closing_colour();

namespace detail {
struct StandardOutput {
    int terminal = -1;  // not yet asked
    std::size_t used = 0;
    char buffer[1 << 16];
};
extern StandardOutput standard_output;
}  // namespace detail

// Room for up to `size` characters at the end of standard output, for a caller that builds
// its text in place; commit_output then adds the first `used` of them. Inline: the listing
// writes every line this way.
inline char* output_space(std::size_t size) {
    detail::StandardOutput& out = detail::standard_output;
    assert(size <= sizeof out.buffer);
    if (out.used + size > sizeof out.buffer) flush_output();
    return out.buffer + out.used;
}

inline void commit_output(std::size_t used) {
    detail::StandardOutput& out = detail::standard_output;
    out.used += used;
    if (out.terminal != 0 && output_is_terminal()) flush_output();
}

// Flushes standard output and ends the program. A write that fails, here or before, ends
// it at once with status 1 and one line on standard error.
[[noreturn]] void end_program(int status);

}  // namespace kiro
