// SPDX-License-Identifier: MIT
// The words after the command name, as the system passes them: UTF-8 everywhere.
#pragma once

#include <span>

namespace kiro::platform {

std::span<const char* const> program_arguments(int argc, char** argv);

}  // namespace kiro::platform
