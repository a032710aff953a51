// SPDX-License-Identifier: MIT
// An image longer than its view split into banks: each bank is seen at an address of the
// 64 KiB the CPU sees, switched in at the window or always mapped (fixed) at its own place.
// Each bank is analysed and written as an image of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disasm/options.h"

namespace kiro::disasm {

struct BankLayout {
    std::uint32_t size = 0;                 // bytes of a bank; the last may hold fewer
    std::uint32_t total = 0;                // bytes of the whole image
    std::vector<std::uint16_t> base;        // where each bank is seen
    std::vector<std::uint8_t> fixed;        // 1 where the bank is always mapped there
    std::vector<std::uint32_t> fixed_list;  // the fixed banks, in order
    std::uint32_t start = 0;                // the bank seen in the window at the start
};

// What a mapper presets: its bank size, where bank 0 lies, its first switched window, and
// whether bank 0 stays at its place.
struct MapperPreset {
    std::uint32_t size = 0;
    std::uint16_t origin = 0;
    std::uint16_t window = 0;
    bool bank_0_fixed = false;
};

MapperPreset mapper_preset(Mapper mapper);

// Banks of size bytes over total bytes: each fixed one at origin + N * size, the others at
// window. The reason where a fixed bank names none of them or a bank passes FFFF.
std::string make_layout(std::uint32_t size, std::uint32_t total, std::uint16_t origin,
                        std::uint16_t window, std::span<const std::uint32_t> fixed,
                        BankLayout& layout);

inline std::uint32_t bank_count(const BankLayout& layout) {
    return static_cast<std::uint32_t>(layout.base.size());
}

// The bytes bank holds: size, or fewer for the last.
std::uint32_t bank_length(const BankLayout& layout, std::uint32_t bank);

// Whether bank, where it is seen, holds address.
bool bank_holds(const BankLayout& layout, std::uint32_t bank, std::uint32_t address);

// The reason where bank, placed at address, would pass FFFF; "" where it fits.
std::string placement_refusal(const BankLayout& layout, std::uint32_t bank, std::uint32_t address);

// The bank an address written without one lies in: the fixed bank that holds it, else the
// start bank where it holds it; no_bank for none (outside every bank).
std::uint32_t bank_of(const BankLayout& layout, std::uint16_t address);

// Whether what lies in bank `owner` (no_bank: outside every bank) is seen from `bank`: its
// own, a fixed bank's, or outside them all.
bool seen_from(const BankLayout& layout, std::uint32_t owner, std::uint32_t bank);

// "03", the bank in hex: two digits up to 256 banks, four past.
std::string bank_number(const BankLayout& layout, std::uint32_t bank);

// name with the bank's number before its extension: game.asm, bank 3: game_03.asm.
std::string bank_file_name(std::string_view name, std::string_view number);

}  // namespace kiro::disasm
