// SPDX-License-Identifier: MIT
// The arguments on POSIX systems: the argument vector as it is.
#include "arguments.h"

namespace kiro::platform {

std::span<const char* const> program_arguments(int argc, char** argv) {
    return {argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0};
}

}  // namespace kiro::platform
