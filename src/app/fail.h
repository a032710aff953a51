// SPDX-License-Identifier: MIT
// The error reporter, one of the two ways out that never return (the usage box, usage.h,
// is the other).
#pragma once

#include "app/error_code.h"

namespace kiro::app {

// Writes the message of the error code and ends the program with status 1.
[[noreturn]] void fail(ErrorCode error);

}  // namespace kiro::app
