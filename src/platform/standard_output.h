// SPDX-License-Identifier: MIT
// Standard output: written out at once on a terminal, held in one large buffer otherwise.
#pragma once

#include <cstddef>
#include <string_view>

namespace kiro::platform {

bool output_is_terminal();
void write_output(std::string_view text);
void flush_output();

// One line on standard error, written at once: "kiro: ", the subject and the system's
// reason for the error number, as "kiro: write error: Broken pipe".
void report_system_error(std::string_view subject, int error);

// ESC [37m ends the usage box and the demo; a terminal also gets ESC [0m behind it, so that
// the user's shell is not left in white.
void write_closing_colour();

// Room for up to `size` characters (at most 16 KiB) at the end of standard output, for a
// caller that builds its text in place; commit_output then adds the first `used` of them.
char* output_space(std::size_t size);
void commit_output(std::size_t used);

// A listing's output in blocks of output_block_size: output_block gives the first to fill,
// and write_block writes the first `used` bytes of the one filled, behind everything before
// it, and gives the block to fill next. In a batch run to a file or a pipe (no terminal for
// keys or output) a writer thread writes the full blocks while the caller fills others, in
// whole units of output_write_unit where they fit: the bytes past the last unit boundary
// begin the next block, and `used` is set to their number. Otherwise each block is written
// at once, and `used` set to 0. flush_output waits until all of them are out; the bytes
// held in a block are the caller's to write (with write_output) before it.
inline constexpr std::size_t output_write_unit = 1 << 16;
inline constexpr std::size_t output_block_size = output_write_unit + (1 << 14);  // and room
char* output_block();
char* write_block(char* block, std::size_t& used);

// Flushes standard output and ends the program. A write that fails, here or before, ends
// it at once with status 1 and one line on standard error.
[[noreturn]] void end_program(int status);

}  // namespace kiro::platform
