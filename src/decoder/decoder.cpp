// The library's interface: the operations of kiro/decoder.h over the page tables.
#include "kiro/decoder.h"

#include "fast.h"
#include "page_tables.h"

namespace kiro {
namespace {

std::optional<std::uint16_t> target_of(Target target, std::uint16_t address,
                                       const std::uint8_t (&bytes)[4]) {
    switch (target) {
        case Target::absolute: return static_cast<std::uint16_t>(bytes[1] | bytes[2] << 8);
        case Target::relative:
            return static_cast<std::uint16_t>(address + 2 + static_cast<std::int8_t>(bytes[1]));
        case Target::restart: return static_cast<std::uint16_t>(bytes[0] & 0x38);
        default: return std::nullopt;
    }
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

Instruction decode(std::span<const std::uint8_t> bytes, std::uint16_t address) {
    Instruction instruction;
    instruction.address = address;
    if (bytes.empty()) return instruction;
    int length = fast::unprefixed_length(bytes[0]);
    if (length < 0) {
        if (bytes.size() < 2) return instruction;
        length = fast::prefixed_length(bytes[0], bytes[1]);
    }
    if (bytes.size() < static_cast<std::size_t>(length)) return instruction;

    std::uint8_t code[4] = {};  // the bytes it does not have stay 0
    for (int k = 0; k < length; ++k) code[k] = bytes[k];
    const PageEntry entry = page_entry(code[0], code[1], code[3]);
    const InstructionFacts& facts = entry.facts();
    instruction.length = static_cast<std::uint8_t>(length);
    instruction.text = fill_template(entry.form(), code[1], code[2], code[3]);
    instruction.documented = facts.documented;
    instruction.flow = facts.flow;
    instruction.conditional = facts.conditional;
    instruction.target = target_of(facts.target, address, code);
    instruction.t_states = facts.t_states;
    instruction.t_states_taken = facts.t_states_taken;
    return instruction;
}

}  // namespace kiro
