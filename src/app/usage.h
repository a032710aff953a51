// SPDX-License-Identifier: MIT
// The usage box, the other way out that never returns.
#pragma once

namespace kiro::app {

// Writes the usage box and ends the program with status 1.
[[noreturn]] void show_usage();

}  // namespace kiro::app
