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

extern "C" {

size_t kiro_decode_in(const uint8_t* bytes, size_t size, uint16_t address, int set,
                      struct kiro_instruction* out) {
    if (out == nullptr) return 0;
    *out = {};
    if (bytes == nullptr) return 0;
    const kiro::Instruction instruction =
        kiro::decode({bytes, size}, address,
                     set == KIRO_SET_UNDOCUMENTED ? kiro::InstructionSet::undocumented
                                                  : kiro::InstructionSet::documented);
    if (instruction.length == 0) return 0;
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
    return instruction.length;
}

size_t kiro_decode(const uint8_t* bytes, size_t size, uint16_t address,
                   struct kiro_instruction* out) {
    return kiro_decode_in(bytes, size, address, KIRO_SET_DOCUMENTED, out);
}

const char* kiro_version(void) { return KIRO_VERSION_STRING; }

}  // extern "C"
