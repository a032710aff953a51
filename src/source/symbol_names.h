// SPDX-License-Identifier: MIT
// Which names the source may use for an address: one check for every way a name comes in
// (symbol files, the Python mapping).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiro::disasm {

inline constexpr std::size_t longest_name = 64;

struct NamedAddress {
    std::string name;
    std::uint16_t address = 0;
    bool entry = false;               // code begins there (a code area's symbol in a linker map)
    std::uint32_t bank = 0xFFFFFFFF;  // the bank written with it (rgbds "03:4010"); else all ones
};

// Whether every assembler here takes name as a label: up to 64 characters, a letter or '_',
// then letters, digits and '_', and no word any of them reserves (registers, conditions,
// mnemonics, directives, operators).
bool usable_name(std::string_view name);

// Whether a and b are the same letters, whatever their case.
bool same_letters(std::string_view a, std::string_view b);

// Passes over the names no assembler takes and every later use of a name: its first value
// stands. Take the entries before: a name passed over goes with its entry mark.
void keep_usable_names(std::vector<NamedAddress>& symbols);

}  // namespace kiro::disasm
