// SPDX-License-Identifier: MIT
// The Zilog names of mnemonics, registers and conditions.
#include <iterator>

#include "kiro/decoder.h"

namespace kiro {
namespace {

// Turns mnemonics, registers and conditions into their Zilog names. Each name_of overload uses the
// enumerator's number as the index into its table, so the names must stand in the order of the
// enum. A number past the end gives an empty view, and the views point at string literals, which
// last as long as the program.
constexpr std::string_view mnemonic_names[] = {
    "",     "ADC",  "ADD",  "AND",  "BIT",  "CALL", "CCF",  "CP",  "CPD",  "CPDR", "CPI",  "CPIR",
    "CPL",  "DAA",  "DEC",  "DI",   "DJNZ", "EI",   "EX",   "EXX", "HALT", "IM",   "IN",   "INC",
    "IND",  "INDR", "INI",  "INIR", "JP",   "JR",   "LD",   "LDD", "LDDR", "LDI",  "LDIR", "NEG",
    "NOP",  "OR",   "OTDR", "OTIR", "OUT",  "OUTD", "OUTI", "POP", "PUSH", "RES",  "RET",  "RETI",
    "RETN", "RL",   "RLA",  "RLC",  "RLCA", "RLD",  "RR",   "RRA", "RRC",  "RRCA", "RRD",  "RST",
    "SBC",  "SCF",  "SET",  "SLA",  "SLL",  "SRA",  "SRL",  "SUB", "XOR",
};
static_assert(std::size(mnemonic_names) == static_cast<std::size_t>(Mnemonic::xor_) + 1);

constexpr std::string_view register_names[] = {
    "",    "B",   "C",   "D",  "E",  "H",  "L",  "A",  "F",   "I",  "R",  "IXH",
    "IXL", "IYH", "IYL", "BC", "DE", "HL", "SP", "AF", "AF'", "IX", "IY",
};
// This compares the count alone; two names in swapped places would still pass.
static_assert(std::size(register_names) == static_cast<std::size_t>(Register::iy) + 1);

// No blank entry leads this table, so number 0 is NZ, and 8 is the first to give an empty name.
constexpr std::string_view condition_names[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

}  // namespace

std::string_view name_of(Mnemonic mnemonic) {
    const auto index = static_cast<std::size_t>(mnemonic);
    return index < std::size(mnemonic_names) ? mnemonic_names[index] : "";
}

std::string_view name_of(Register reg) {
    const auto index = static_cast<std::size_t>(reg);
    return index < std::size(register_names) ? register_names[index] : "";
}

std::string_view name_of(Condition condition) {
    const auto index = static_cast<std::size_t>(condition);
    return index < std::size(condition_names) ? condition_names[index] : "";
}

}  // namespace kiro
