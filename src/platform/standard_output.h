// Standard output: written out at once on a terminal, held in one large buffer otherwise.
#pragma once

#include <cstddef>
#include <string_view>

namespace kiro {

bool output_is_terminal();
void write_output(std::string_view text);
void flush_output();

// Room for up to `size` characters at the end of standard output, for a caller that builds
// its text in place; commit_output then adds the first `used` of them.
char* output_space(std::size_t size);
void commit_output(std::size_t used);

// Flushes standard output and ends the program. A failed write turns any status into 1,
// with one line on standard error, so that lost output is never reported as success.
[[noreturn]] void end_program(int status);

}  // namespace kiro
