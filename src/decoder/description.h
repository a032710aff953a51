// SPDX-License-Identifier: MIT
// The words the page rules describe an instruction in: one Entry says everything about
// one encoding (mnemonic, operands, flow, T-states, whether it is documented), and the
// page tables, the classic text and the structured result are all made from it.
#pragma once

#include <cstdint>

#include "kiro/decoder.h"

namespace kiro::detail {

// Which index register a DD or FD prefix puts in place of HL; none on the plain pages.
enum class IndexContext : std::uint8_t { none, ix, iy };

// HL, or the index register that takes its place.
constexpr Register hl_or_index(IndexContext context) {
    return context == IndexContext::ix   ? Register::ix
           : context == IndexContext::iy ? Register::iy
                                         : Register::hl;
}

// Where an operand's value stands among the bytes after the opcode: the next byte (n, e)
// or two (nn), counted behind the displacement where there is one; d is the displacement.
enum class Field : std::uint8_t { none, n, nn, e, d };

struct OperandRule {
    OperandKind kind = OperandKind::none;
    Register reg = Register::none;
    Condition condition = Condition::nz;
    Field field = Field::none;
    std::uint8_t fixed = 0;  // bit number, interrupt mode, RST address, OUT (C),0
};

struct Entry {
    bool is_prefix = false;   // CB, DD, ED, FD on the unprefixed page
    std::uint8_t length = 0;  // 0: the opcode, the displacement and the operands' bytes
    Mnemonic mnemonic = Mnemonic::unknown;
    std::uint8_t operand_count = 0;
    OperandRule operands[3];
    Flow flow = Flow::none;
    bool conditional = false;
    bool documented = true;
    Form forms = Form::none;
    std::uint8_t t_states = 0;
    std::uint8_t t_states_taken = 0;
    std::uint8_t t_states_indexed = 0;  // with (IX+d) in place of (HL), where that differs
    Cpu cpu = Cpu::z80;                 // whose own instruction it is
};

// Operands.
constexpr OperandRule reg8(Register reg) { return {.kind = OperandKind::register8, .reg = reg}; }
constexpr OperandRule pair(Register reg) {
    return {.kind = OperandKind::register_pair, .reg = reg};
}
constexpr OperandRule indirect(Register reg) { return {.kind = OperandKind::indirect, .reg = reg}; }
constexpr OperandRule indexed(Register reg) {
    return {.kind = OperandKind::indexed, .reg = reg, .field = Field::d};
}
inline constexpr OperandRule n{.kind = OperandKind::immediate8, .field = Field::n};
inline constexpr OperandRule nn{.kind = OperandKind::immediate16, .field = Field::nn};
inline constexpr OperandRule memory_nn{.kind = OperandKind::memory, .field = Field::nn};
inline constexpr OperandRule port_n{.kind = OperandKind::port, .field = Field::n};
inline constexpr OperandRule port_c{.kind = OperandKind::port_c};
inline constexpr OperandRule relative_e{.kind = OperandKind::relative, .field = Field::e};
inline constexpr OperandRule zero{.kind = OperandKind::immediate8};  // OUT (C),0
constexpr OperandRule bit_number(std::uint8_t bit) {
    return {.kind = OperandKind::bit, .fixed = bit};
}
constexpr OperandRule interrupt_mode(std::uint8_t mode) {
    return {.kind = OperandKind::interrupt_mode, .fixed = mode};
}
constexpr OperandRule restart_address(std::uint8_t address) {
    return {.kind = OperandKind::restart, .fixed = address};
}
constexpr OperandRule condition(std::uint8_t code) {
    return {.kind = OperandKind::condition, .condition = static_cast<Condition>(code)};
}

// An entry with one count, whichever way it goes; its operands behind the mnemonic.
template <typename... Operands>
constexpr Entry instruction(Mnemonic mnemonic, int t_states, Operands... operands) {
    Entry entry{
        .mnemonic = mnemonic, .operand_count = sizeof...(Operands), .operands = {operands...}};
    entry.t_states = entry.t_states_taken = static_cast<std::uint8_t>(t_states);
    return entry;
}

// Facts on top of an entry.
constexpr Entry flows(Entry entry, Flow flow) {
    entry.flow = flow;
    return entry;
}
// A condition that holds takes `taken`; a block instruction that repeats takes `repeated`.
constexpr Entry taken_takes(Entry entry, int taken) {
    entry.t_states_taken = static_cast<std::uint8_t>(taken);
    return entry;
}
constexpr Entry if_condition(Entry entry, int taken) {
    entry.conditional = true;
    return taken_takes(entry, taken);
}
constexpr Entry undocumented(Entry entry) {
    entry.documented = false;
    return entry;
}
constexpr Entry is_form(Entry entry, Form forms) {
    entry.forms = entry.forms | forms;
    return entry;
}
// The count of the form whose (HL) operand became (IX+d).
constexpr Entry indexed_takes(Entry entry, int t_states) {
    entry.t_states_indexed = static_cast<std::uint8_t>(t_states);
    return entry;
}

// What an operand of the entry stands for: JP and CALL go to their nn and (HL).
constexpr OperandRole role_of(const OperandRule& rule, const Entry& entry) {
    const bool branches = entry.flow == Flow::jump || entry.flow == Flow::call;
    switch (rule.kind) {
        case OperandKind::none:
        case OperandKind::condition: return OperandRole::none;
        case OperandKind::immediate16:
            return branches ? OperandRole::branch_target : OperandRole::value;
        case OperandKind::indirect:
            return branches ? OperandRole::branch_target : OperandRole::data_address;
        case OperandKind::memory:
        case OperandKind::indexed: return OperandRole::data_address;
        case OperandKind::port:
        case OperandKind::port_c: return OperandRole::port;
        case OperandKind::restart:
        case OperandKind::relative: return OperandRole::branch_target;
        default: return OperandRole::value;
    }
}

// The operand as decoding gives it, with what the entry fixes.
constexpr Operand operand_of(const OperandRule& rule, const Entry& entry) {
    return {.kind = rule.kind,
            .reg = rule.reg,
            .condition = rule.condition,
            .value = rule.fixed,
            .role = role_of(rule, entry)};
}

inline constexpr Entry prefix = [] {
    Entry entry;
    entry.is_prefix = true;
    return entry;
}();

// What a page gives where it decodes nothing: no instruction, but the CPU still takes it
// (8 T-states for ED and a second byte, 4 for a DD or FD that changes nothing).
constexpr Entry no_instruction(int t_states) {
    Entry entry = instruction(Mnemonic::unknown, t_states);
    entry.documented = false;
    return entry;
}

}  // namespace kiro::detail
