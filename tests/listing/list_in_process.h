// SPDX-License-Identifier: MIT
// The listing run in-process on a file's content: its lines, and how it ended. Keys are
// taken from a string in order, then Enter at every wait.
#pragma once

#include <cstdint>
#include <string>

#include "listing/hex_listing.h"

namespace kiro_test {

struct Listed {
    std::string lines;
    kiro::listing::ListingEnd end = kiro::listing::ListingEnd::finished;
};

Listed list(const std::string& content, std::uint16_t start = 0, const std::string& keys = "");

}  // namespace kiro_test
