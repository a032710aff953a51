// SPDX-License-Identifier: MIT
// The Zilog names of mnemonics, registers and conditions, in the order of their enums.
#pragma once

#include <span>
#include <string_view>

#include "kiro/decoder.h"

namespace kiro::detail {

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

constexpr bool is_index_half(Register reg) {
    return reg == Register::ixh || reg == Register::ixl || reg == Register::iyh ||
           reg == Register::iyl;
}

constexpr std::string_view name_in(std::span<const std::string_view> names, int value) {
    return value >= 0 && static_cast<std::size_t>(value) < names.size() ? names[value] : "";
}

}  // namespace kiro::detail
