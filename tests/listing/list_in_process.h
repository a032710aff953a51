// SPDX-License-Identifier: MIT
// The listing run in-process on a file's content: its lines, and its error if any. Keys are
// taken from a string in order, then Enter at every wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "listing/error_code.h"

namespace kiro_test {

struct Listed {
    std::string lines;
    std::optional<kiro::ErrorCode> error;
};

Listed list(const std::string& content, std::uint16_t start = 0, const std::string& keys = "");

}  // namespace kiro_test
