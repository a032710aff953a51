// SPDX-License-Identifier: MIT
// Reading a whole input; the outputs are the platform layer's (platform/output_file.h).
#pragma once

#include <string>

#include "platform/system.h"

namespace kiro::disasm {

// The whole of the file ("-": standard input); 0, or the errno of the failure. `id` is set to
// the file's identity where it can be had.
int read_whole_file(const char* name, std::string& content, platform::system::FileId& id);

}  // namespace kiro::disasm
