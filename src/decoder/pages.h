// The opcode pages behind decode_instruction, and the name tables they share.
#pragma once

#include <cstdint>
#include <string_view>

#include "instruction_text.h"

namespace kiro {

enum class IndexRegister : std::uint8_t { ix, iy };

constexpr std::string_view index_register_name(IndexRegister index) {
    return index == IndexRegister::ix ? "IX" : "IY";
}

// Leading pieces of the arithmetic and logic group, by opcode field y.
inline constexpr std::string_view alu_pieces[8] = {
    " ADD   A,", " ADC   A,", " SUB   ", " SBC   A,", " AND   ", " XOR   ", " OR    ", " CP    "};

// Leading pieces of the CB shifts and rotates, by field y; y = 6 is undocumented.
inline constexpr std::string_view rotation_pieces[8] = {
    " RLC   ", " RRC   ", " RL    ", " RR    ", " SLA   ", " SRA   ", "", " SRL   "};

// BIT, RES and SET by the top two bits of the CB operation byte (group 0 is the rotations).
inline constexpr std::string_view bit_operation_pieces[4] = {"", " BIT   ", " RES   ", " SET   "};

InstructionText decode_unprefixed_page(std::uint8_t op, std::uint8_t b1, std::uint8_t b2);
InstructionText decode_bit_page(std::uint8_t b1);
InstructionText decode_extended_page(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
InstructionText decode_index_page(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                  IndexRegister index);
InstructionText decode_index_bit_page(std::uint8_t displacement, std::uint8_t operation,
                                      IndexRegister index);

}  // namespace kiro
