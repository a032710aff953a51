// SPDX-License-Identifier: MIT
// Reading a whole input; the outputs are the platform layer's (platform/output_file.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/system.h"

namespace kiro::disasm {

// The whole of the file ("-": standard input), or its first limit + 1 bytes where it is
// longer than limit (for the caller to refuse); 0, or the errno of the failure. `id` is set
// to the file's identity where it can be had.
int read_whole_file(const char* name, std::string& content, std::size_t limit,
                    platform::system::FileId& id);

}  // namespace kiro::disasm
