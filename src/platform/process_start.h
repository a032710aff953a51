// SPDX-License-Identifier: MIT
// What the program sets up before anything else: standard descriptors and signals that a
// parent may have left in an unusual state.
#pragma once

namespace kiro::platform {

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes its place, and ignores SIGXFSZ, so that a write past the file
// size limit is reported as a write error.
void prepare_process();

}  // namespace kiro::platform
