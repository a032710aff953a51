// SPDX-License-Identifier: MIT
// Addresses as users and symbol files write them: 0x8000, $8000, 8000h or decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "kiro/analysis.h"

namespace kiro::disasm {

// The number that text spells, up to FFFFFFFF; none for anything else.
std::optional<std::uint32_t> parse_number(std::string_view text);

// The address that text spells, 0 to FFFF; none for anything else.
std::optional<std::uint16_t> parse_address(std::string_view text);

// The inline data that extent names: a count 1-255, "string" or "bit7"; none for anything
// else. The routine is left 0.
std::optional<InlineData> parse_inline_extent(std::string_view extent);

extern const char inline_extent_error[];  // what a bad extent is told

}  // namespace kiro::disasm
