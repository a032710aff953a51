// SPDX-License-Identifier: MIT
// The library's interface: the operations of kiro/decoder.h over the page tables.
#include "kiro/decoder.h"

#include <bit>
#include <cstring>

#include "lookup.h"
#include "names.h"

namespace kiro {
namespace {

// The instruction's bytes, op lowest, those it does not have 0, and its entry; false when
// the buffer ends before the instruction does. Never reads past the buffer.
bool read_instruction(std::span<const std::uint8_t> bytes, InstructionSet set, std::uint32_t& code,
                      lookup::PageEntry& entry) {
    const std::size_t size = bytes.size();
    code = 0;
    if (size >= 4 && std::endian::native == std::endian::little) [[likely]] {
        std::memcpy(&code, bytes.data(), 4);
    } else {
        for (std::size_t k = 0; k < size && k < 4; ++k) code |= std::uint32_t{bytes[k]} << 8 * k;
    }
    if (size == 0) return false;
    const auto op = static_cast<std::uint8_t>(code);
    int length;
    if (!detail::unprefixed_page.templates[op].is_prefix) [[likely]] {
        entry = {&detail::unprefixed_page, op};
        length = entry.image().length;
    } else {
        if (size < 2) return false;
        length = lookup::prefix_page(op, set).entries[static_cast<std::uint8_t>(code >> 8)].length;
    }
    if (size < static_cast<std::size_t>(length)) return false;
    code &= lookup::instruction_byte_masks[length];
    if (detail::unprefixed_page.templates[op].is_prefix) {
        entry = lookup::prefixed_entry(op, static_cast<std::uint8_t>(code >> 8),
                                       static_cast<std::uint8_t>(code >> 24), set);
    }
    return true;
}

// An operand's value from the instruction's bytes, as its entry's source says.
std::uint16_t operand_value(std::uint8_t source, std::uint32_t code, std::uint16_t address) {
    const auto read = static_cast<std::uint16_t>(code >> 8 * (source & 3) &
                                                 (source & detail::word_value ? 0xFFFF : 0xFF));
    if (source & detail::relative_value) {
        return static_cast<std::uint16_t>(address + 2 + static_cast<std::int8_t>(read));
    }
    return read;
}

}  // namespace

int hex_pair_value(std::string_view text) { return lookup::hex_pair_value(text); }

int unprefixed_length(std::uint8_t op) { return lookup::unprefixed_length(op); }

int prefixed_length(std::uint8_t op, std::uint8_t b1) { return lookup::prefixed_length(op, b1); }

InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                   std::uint8_t b3) {
    return lookup::decode_instruction(op, b1, b2, b3);
}

std::size_t write_instruction_text(char* destination, std::uint8_t op, std::uint8_t b1,
                                   std::uint8_t b2, std::uint8_t b3) {
    return lookup::write_instruction_text(destination, op, b1, b2, b3);
}

Instruction decode(std::span<const std::uint8_t> bytes, std::uint16_t address, InstructionSet set) {
    Instruction instruction;
    instruction.address = address;
    std::uint32_t code;
    lookup::PageEntry entry;
    if (!read_instruction(bytes, set, code, entry)) return instruction;
    const auto b1 = static_cast<std::uint8_t>(code >> 8),
               b2 = static_cast<std::uint8_t>(code >> 16),
               b3 = static_cast<std::uint8_t>(code >> 24);
    const detail::EntryImage& image = entry.image();
    instruction.length = image.length;
    instruction.text.length =
        static_cast<std::uint8_t>(write_template(instruction.text.chars, entry.form(), b1, b2, b3));
    instruction.documented = image.documented;
    instruction.flow = image.flow;
    instruction.conditional = image.conditional;
    instruction.t_states = image.t_states;
    instruction.t_states_taken = image.t_states_taken;
    instruction.mnemonic = image.mnemonic;
    instruction.operand_count = image.operand_count;
    instruction.jump_register = image.jump_register;
    for (int k = 0; k < 3; ++k) {
        Operand& operand = instruction.operands[k];
        operand = image.operands[k];
        if (image.sources[k] != detail::fixed_value) {
            operand.value = operand_value(image.sources[k], code, address);
        }
        if (operand.kind == OperandKind::indexed)
            operand.displacement = static_cast<std::int8_t>(b2);
    }
    if (image.target_operand >= 0)
        instruction.target = instruction.operands[image.target_operand].value;
    for (int k = 0; k < 4; ++k) instruction.bytes[k] = static_cast<std::uint8_t>(code >> 8 * k);
    return instruction;
}

std::size_t decode_many(std::span<const std::uint8_t> bytes, std::uint16_t address,
                        std::span<Instruction> out, InstructionSet set) {
    std::size_t count = 0;
    while (count < out.size()) {
        out[count] = decode(bytes, address, set);
        const std::uint8_t length = out[count].length;
        if (length == 0) break;
        bytes = bytes.subspan(length);
        address = static_cast<std::uint16_t>(address + length);
        ++count;
    }
    return count;
}

std::string_view name_of(Mnemonic mnemonic) {
    return detail::name_in(detail::mnemonic_names, static_cast<int>(mnemonic));
}
std::string_view name_of(Register reg) {
    return detail::name_in(detail::register_names, static_cast<int>(reg));
}
std::string_view name_of(Condition condition) {
    return detail::name_in(detail::condition_names, static_cast<int>(condition));
}

}  // namespace kiro
