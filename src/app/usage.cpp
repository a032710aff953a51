// SPDX-License-Identifier: MIT
// The usage box.
#include "app/usage.h"

#include <string_view>

#include "platform/standard_output.h"

namespace kiro::app {
namespace {

// Prints a fixed box of text between two colour changes, then ends the process, so callers need no
// return after it. The shape of the box is checked while compiling.
constexpr std::string_view white_background = "\x1b[47m";

constexpr std::string_view usage_lines[] = {
    "-------- Z80 Dis Assembler version 1.01 ---------\n",
    "   kiro: Z80 machine code as Zilog assembler     \n",
    "                                                 \n",
    "  Usage => KIRO [-L/-D/FILENAME] [CODE/$(ADDR)]  \n",
    "    -L : One Line  Disassemble (CODE)            \n",
    "    -D : Demo Samp Disassemble (TEST)            \n",
    "  FILE : Hex File  Disassemble (ADDR:[ESC]=Quit) \n",
    "-------------------------------------------------\n",
};

// The size counts the line end: 49 characters and '\n' make 50. It is tested first, so back() is
// not reached on an empty line.
constexpr bool box_lines_are_even() {
    for (const std::string_view line : usage_lines) {
        if (line.size() != 50 || line.back() != '\n') return false;
    }
    return true;
}
static_assert(box_lines_are_even(), "every line of the usage box is 49 characters and a line end");

}  // namespace

void show_usage() {
    platform::write_output(white_background);
    for (const std::string_view line : usage_lines) platform::write_output(line);
    // Has to come before end_program, which does not return.
    platform::write_closing_colour();
    platform::end_program(1);
}

}  // namespace kiro::app
