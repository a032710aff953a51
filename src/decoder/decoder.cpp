// SPDX-License-Identifier: MIT
// The library's interface: the operations of kiro/decoder.h over the page tables.
#include "kiro/decoder.h"

#include <bit>
#include <cstring>

#include "fast.h"
#include "page_tables.h"

namespace kiro {
namespace {

// The instruction's bytes, op lowest, those it does not have 0, and its page entry; false
// when the buffer ends before the instruction does. A buffer of four bytes or more is read
// in one load.
bool read_instruction(std::span<const std::uint8_t> bytes, InstructionSet set, std::uint32_t& code,
                      int& length, PageEntry& entry) {
    const std::size_t size = bytes.size();
    code = 0;
    if (size >= 4 && std::endian::native == std::endian::little) [[likely]] {
        std::memcpy(&code, bytes.data(), 4);
    } else {
        for (std::size_t k = 0; k < size && k < 4; ++k) code |= std::uint32_t{bytes[k]} << 8 * k;
    }
    const auto op = static_cast<std::uint8_t>(code);
    length = fast::unprefixed_length(op);
    if (length > 0) [[likely]] {
        if (size < static_cast<std::size_t>(length)) return false;
        code &= fast::instruction_byte_masks[length];
        entry = {&detail::unprefixed_page, op};
        return true;
    }
    if (size < 2) return false;
    const auto b1 = static_cast<std::uint8_t>(code >> 8);
    length = prefix_page(op, set).lengths[b1];
    if (size < static_cast<std::size_t>(length)) return false;
    code &= fast::instruction_byte_masks[length];
    entry = prefixed_entry(op, b1, static_cast<std::uint8_t>(code >> 24), set);
    return true;
}

// Every kind of target is worked out and one picked, which compiles to selects rather than
// a jump table that the mix of instructions in real code would keep mispredicting.
void set_target(Instruction& instruction, Target target, std::uint32_t code) {
    const auto b1 = static_cast<std::uint8_t>(code >> 8);
    const auto absolute = static_cast<std::uint16_t>(code >> 8);
    const auto relative =
        static_cast<std::uint16_t>(instruction.address + 2 + static_cast<std::int8_t>(b1));
    const auto restart = static_cast<std::uint16_t>(code & 0x38);
    const std::uint16_t value = target == Target::absolute   ? absolute
                                : target == Target::relative ? relative
                                                             : restart;
    if (target != Target::none) instruction.target = value;
}

}  // namespace

int hex_pair_value(std::string_view text) { return fast::hex_pair_value(text); }

int unprefixed_length(std::uint8_t op) { return fast::unprefixed_length(op); }

int prefixed_length(std::uint8_t op, std::uint8_t b1) { return fast::prefixed_length(op, b1); }

InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                   std::uint8_t b3) {
    return fast::decode_instruction(op, b1, b2, b3);
}

std::size_t write_instruction_text(char* destination, std::uint8_t op, std::uint8_t b1,
                                   std::uint8_t b2, std::uint8_t b3) {
    return fast::write_instruction_text(destination, op, b1, b2, b3);
}

Instruction decode(std::span<const std::uint8_t> bytes, std::uint16_t address, InstructionSet set) {
    Instruction instruction;
    instruction.address = address;
    std::uint32_t code;
    int length;
    PageEntry entry;
    if (!read_instruction(bytes, set, code, length, entry)) return instruction;
    const auto b1 = static_cast<std::uint8_t>(code >> 8),
               b2 = static_cast<std::uint8_t>(code >> 16),
               b3 = static_cast<std::uint8_t>(code >> 24);
    const TextTemplate& form = entry.form();
    const InstructionFacts& facts = entry.facts();
    instruction.length = static_cast<std::uint8_t>(length);
    instruction.text.length =
        static_cast<std::uint8_t>(write_template(instruction.text.chars, form, b1, b2, b3));
    instruction.documented = facts.documented;
    instruction.flow = facts.flow;
    instruction.conditional = facts.conditional;
    set_target(instruction, facts.target, code & 0xFFFFFF);
    instruction.t_states = facts.t_states;
    instruction.t_states_taken = facts.t_states_taken;
    return instruction;
}

}  // namespace kiro
