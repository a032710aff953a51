// SPDX-License-Identifier: MIT
// The two ways out that never return: the usage box and the error reporter.
#pragma once

namespace kiro {

// Writes the message of error_code and ends the program with status 1.
[[noreturn]] void fail(int error_code);

// Writes the usage box and ends the program with status 1.
[[noreturn]] void show_usage();

}  // namespace kiro
