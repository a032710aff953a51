// SPDX-License-Identifier: MIT
// kiro-disasm from its arguments to its exit status.
#pragma once

#include <span>

namespace kiro::disasm {

// The arguments without the command name; gives the exit status: 0 done, 1 an input it
// cannot read or use, 2 a bad command line.
int run(std::span<const char* const> arguments);

}  // namespace kiro::disasm
