// SPDX-License-Identifier: MIT
// The C interface of kiro/kiro.h, on top of decode.
#include "kiro/kiro.h"

#include <cstring>

#include "kiro/decoder.h"

static_assert(static_cast<int>(kiro::Flow::none) == KIRO_FLOW_NONE &&
              static_cast<int>(kiro::Flow::jump) == KIRO_FLOW_JUMP &&
              static_cast<int>(kiro::Flow::call) == KIRO_FLOW_CALL &&
              static_cast<int>(kiro::Flow::ret) == KIRO_FLOW_RETURN &&
              static_cast<int>(kiro::Flow::restart) == KIRO_FLOW_RESTART);

static_assert(sizeof(kiro_operand) == sizeof(kiro::Operand) &&
              static_cast<int>(kiro::OperandKind::condition) == KIRO_OPERAND_CONDITION);

namespace {

kiro::InstructionSet set_of(int set) {
    return set == KIRO_SET_UNDOCUMENTED ? kiro::InstructionSet::undocumented
                                        : kiro::InstructionSet::documented;
}

void put_instruction(const kiro::Instruction& instruction, kiro_instruction* out) {
    *out = {};
    out->length = instruction.length;
    const std::string_view text = instruction.text.view();
    std::memcpy(out->text, text.data(), text.size());  // zeroed above: NUL-terminated
    out->documented = instruction.documented;
    out->flow = static_cast<uint8_t>(instruction.flow);
    out->conditional = instruction.conditional;
    out->has_target = instruction.target.has_value();
    out->target = instruction.target.value_or(0);
    out->t_states = instruction.t_states;
    out->t_states_taken = instruction.t_states_taken;
}

void put_details(const kiro::Instruction& instruction, kiro_details* details) {
    *details = {};
    details->mnemonic = static_cast<uint8_t>(instruction.mnemonic);
    details->operand_count = instruction.operand_count;
    details->jump_register = static_cast<uint8_t>(instruction.jump_register);
    std::memcpy(details->bytes, instruction.bytes, 4);
    for (int k = 0; k < 3; ++k) {
        const kiro::Operand& operand = instruction.operands[k];
        details->operands[k] = {
            static_cast<uint8_t>(operand.kind), static_cast<uint8_t>(operand.reg),
            static_cast<uint8_t>(operand.condition), operand.displacement, operand.value};
    }
}

// A name as a C string: every name is a literal of its table, followed by its NUL.
template <typename Enum>
const char* c_name(int value) {
    if (value < 0 || value > 255) return "";
    const std::string_view name = kiro::name_of(static_cast<Enum>(value));
    return name.empty() ? "" : name.data();
}

}  // namespace

extern "C" {

size_t kiro_decode_in(const uint8_t* bytes, size_t size, uint16_t address, int set,
                      struct kiro_instruction* out) {
    return kiro_decode_details(bytes, size, address, set, out, nullptr);
}

size_t kiro_decode_details(const uint8_t* bytes, size_t size, uint16_t address, int set,
                           struct kiro_instruction* out, struct kiro_details* details) {
    if (details != nullptr) *details = {};
    if (out == nullptr) return 0;
    *out = {};
    if (bytes == nullptr) return 0;
    const kiro::Instruction instruction = kiro::decode({bytes, size}, address, set_of(set));
    if (instruction.length == 0) return 0;
    put_instruction(instruction, out);
    if (details != nullptr) put_details(instruction, details);
    return instruction.length;
}

size_t kiro_decode_many(const uint8_t* bytes, size_t size, uint16_t address, int set,
                        struct kiro_instruction* out, size_t capacity) {
    if (bytes == nullptr || out == nullptr) return 0;
    size_t count = 0, at = 0;
    while (count < capacity) {
        const kiro::Instruction instruction =
            kiro::decode({bytes + at, size - at}, static_cast<uint16_t>(address + at), set_of(set));
        if (instruction.length == 0) break;
        put_instruction(instruction, &out[count++]);
        at += instruction.length;
    }
    return count;
}

const char* kiro_mnemonic_name(int mnemonic) { return c_name<kiro::Mnemonic>(mnemonic); }
const char* kiro_register_name(int reg) { return c_name<kiro::Register>(reg); }
const char* kiro_condition_name(int condition) { return c_name<kiro::Condition>(condition); }

size_t kiro_decode(const uint8_t* bytes, size_t size, uint16_t address,
                   struct kiro_instruction* out) {
    return kiro_decode_in(bytes, size, address, KIRO_SET_DOCUMENTED, out);
}

const char* kiro_version(void) { return KIRO_VERSION_STRING; }

}  // extern "C"
