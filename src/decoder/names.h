// SPDX-License-Identifier: MIT
// The Zilog names of mnemonics, registers and conditions, in the order of their enums.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "kiro/decoder.h"
#include "kiro/format.h"
#include "letter_case.h"

namespace kiro::detail {

// Holds the Zilog names as compile-time tables in capitals and derives small-letter copies from
// them. For a table, small_letters folds all its names into one run of characters and small_names
// cuts that run back into views; names_in picks the capitals or the copy, and name_in reads one
// entry with a range check. Enumerator numbers are the indexes, so the order of names must follow
// the enums.
inline constexpr std::string_view mnemonic_names[] = {
    "",      "ADC",     "ADD",    "AND",     "BIT",     "CALL",    "CCF",   "CP",     "CPD",
    "CPDR",  "CPI",     "CPIR",   "CPL",     "DAA",     "DEC",     "DI",    "DJNZ",   "EI",
    "EX",    "EXX",     "HALT",   "IM",      "IN",      "INC",     "IND",   "INDR",   "INI",
    "INIR",  "JP",      "JR",     "LD",      "LDD",     "LDDR",    "LDI",   "LDIR",   "NEG",
    "NOP",   "OR",      "OTDR",   "OTIR",    "OUT",     "OUTD",    "OUTI",  "POP",    "PUSH",
    "RES",   "RET",     "RETI",   "RETN",    "RL",      "RLA",     "RLC",   "RLCA",   "RLD",
    "RR",    "RRA",     "RRC",    "RRCA",    "RRD",     "RST",     "SBC",   "SCF",    "SET",
    "SLA",   "SLL",     "SRA",    "SRL",     "SUB",     "XOR",     "IN0",   "OUT0",   "TST",
    "MLT",   "TSTIO",   "SLP",    "INIM",    "INDM",    "INIMR",   "INDMR", "OTIM",   "OTDM",
    "OTIMR", "OTDMR",   "LDIX",   "LDWS",    "LDIRX",   "LDDX",    "LDDRX", "LDPIRX", "OUTINB",
    "MUL",   "SWAPNIB", "MIRROR", "NEXTREG", "PIXELDN", "PIXELAD", "SETAE", "TEST",   "BSLA",
    "BSRA",  "BSRL",    "BSRF",   "BRLC",    "MULUB",   "MULUW",   "RIM",   "SIM",
};
static_assert(std::size(mnemonic_names) == static_cast<int>(Mnemonic::sim) + 1);

inline constexpr std::string_view register_names[] = {
    "",    "B",   "C",   "D",  "E",  "H",  "L",  "A",  "F",   "I",  "R",  "IXH",
    "IXL", "IYH", "IYL", "BC", "DE", "HL", "SP", "AF", "AF'", "IX", "IY",
};
static_assert(std::size(register_names) == static_cast<int>(Register::iy) + 1);

inline constexpr std::string_view condition_names[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

// H, L and the whole IX and IY do not count; index_entry marks an entry with one of these four
// halves as undocumented.
constexpr bool is_index_half(Register reg) {
    return reg == Register::ixh || reg == Register::ixl || reg == Register::iyh ||
           reg == Register::iyl;
}

// A table of names in small letters, made once at compile time so that the formatter copies
// names without folding each character.
template <const auto& names>
inline constexpr auto small_letters = [] {
    // The array's size must be a constant before it can be declared, so the lengths are summed
    // first: condition_names gives 12.
    constexpr std::size_t size = [] {
        std::size_t total = 0;
        for (const std::string_view name : names) total += name.size();
        return total;
    }();
    std::array<char, size> chars{};
    std::size_t at = 0;
    // No separators are stored; small_names finds the borders again from the lengths of the
    // capital names, which folding leaves unchanged.
    for (const std::string_view name : names) {
        for (const char c : name) chars[at++] = in_case(c, LetterCase::lower);
    }
    return chars;
}();

template <const auto& names>
inline constexpr auto small_names = [] {
    std::array<std::string_view, std::size(names)> views{};
    std::size_t at = 0;
    for (std::size_t k = 0; k < views.size(); ++k) {
        // In condition_names, NC begins at 3 after NZ and Z and takes two characters. The views
        // point into small_letters, a static constant, so they stay valid.
        views[k] = {small_letters<names>.data() + at, names[k].size()};
        at += names[k].size();
    }
    return views;
}();

// The table's names in the letter case.
template <const auto& names>
constexpr const std::string_view* names_in(LetterCase letter_case) {
    // The bare pointer carries no count, so the caller must keep its index within the table.
    return letter_case == LetterCase::lower ? small_names<names>.data() : names;
}

constexpr std::string_view name_in(std::span<const std::string_view> names, int value) {
    // The sign is tested before the cast, which would turn a negative value into a huge index.
    return value >= 0 && static_cast<std::size_t>(value) < names.size() ? names[value] : "";
}

}  // namespace kiro::detail
