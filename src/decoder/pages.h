// SPDX-License-Identifier: MIT
// The name tables the page rules share.
#pragma once

#include <cstdint>
#include <string_view>

#include "page_tables.h"

namespace kiro {

constexpr std::string_view index_register_name(IndexRegister index) {
    return index == IndexRegister::ix ? "IX" : "IY";
}

// Leading pieces of the arithmetic and logic group, by opcode field y.
inline constexpr std::string_view alu_pieces[8] = {" ADD   A,", " ADC   A,", " SUB   ", " SBC   A,",
                                                   " AND   ",   " XOR   ",   " OR    ", " CP    "};

// Leading pieces of the CB shifts and rotates, by field y; y = 6, SLL, is undocumented.
inline constexpr std::string_view rotation_pieces[8] = {" RLC   ", " RRC   ", " RL    ", " RR    ",
                                                        " SLA   ", " SRA   ", " SLL   ", " SRL   "};

constexpr bool is_undocumented(InstructionSet set) { return set == InstructionSet::undocumented; }

// BIT, RES and SET by the top two bits of the CB operation byte (group 0 is the rotations).
inline constexpr std::string_view bit_operation_pieces[4] = {"", " BIT   ", " RES   ", " SET   "};

}  // namespace kiro
