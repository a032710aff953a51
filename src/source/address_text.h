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

inline constexpr std::uint32_t no_bank = 0xFFFFFFFF;

// An address, and its bank where one is written before it.
struct BankedAddress {
    std::uint32_t bank = no_bank;
    std::uint16_t address = 0;
};

// "ADDR" or "BANK:ADDR" (3:0x4010), each a number as parse_number reads it, the bank below
// 65536; none for anything else.
std::optional<BankedAddress> parse_banked_address(std::string_view text);

// The inline data that extent names: a count 1-255, "string" or "bit7"; none for anything
// else. The routine is left 0.
std::optional<InlineData> parse_inline_extent(std::string_view extent);

extern const char inline_extent_error[];  // what a bad extent is told

}  // namespace kiro::disasm
