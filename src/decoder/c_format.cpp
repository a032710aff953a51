// SPDX-License-Identifier: MIT
// The C forms of the formatter in kiro/kiro.h: decode, then format into a NUL-terminated text.
#include "kiro/format.h"
#include "kiro/kiro.h"

static_assert(static_cast<int>(kiro::SyntaxName::classic) == KIRO_SYNTAX_CLASSIC &&
              static_cast<int>(kiro::SyntaxName::pasmo) == KIRO_SYNTAX_PASMO &&
              static_cast<int>(kiro::SyntaxName::z80asm) == KIRO_SYNTAX_Z80ASM &&
              static_cast<int>(kiro::SyntaxName::sdas) == KIRO_SYNTAX_SDAS &&
              static_cast<int>(kiro::SyntaxName::gas) == KIRO_SYNTAX_GAS &&
              static_cast<int>(kiro::SyntaxName::intel) == KIRO_SYNTAX_INTEL);

namespace {

// Carries the C callback and its own context through the single context pointer of kiro::Labels.
struct CLookup {
    kiro_label_lookup lookup;
    void* context;
};

// A null name from the callback becomes an empty Label; an offset the callback leaves unset stays
// 0.
kiro::Label c_label(const void* context, std::uint16_t address) {
    const auto& c = *static_cast<const CLookup*>(context);
    std::uint16_t offset = 0;
    const char* name = c.lookup(c.context, address, &offset);
    if (name == nullptr) return {};
    return {name, offset};
}

int format_bytes(const uint8_t* bytes, size_t size, uint16_t address, int set, int cpu, int syntax,
                 kiro::Labels labels, char* buffer, size_t capacity) {
    if (buffer == nullptr || capacity == 0) return kiro::format_buffer_too_small;
    // From here on, an early return leaves an empty string.
    buffer[0] = '\0';
    // Checked before the cast below; the range relies on classic being the lowest number and intel
    // the highest.
    if (syntax < KIRO_SYNTAX_CLASSIC || syntax > KIRO_SYNTAX_INTEL) {
        return kiro::format_not_expressible;
    }
    if (bytes == nullptr) size = 0;
    // Any set value other than KIRO_SET_UNDOCUMENTED decodes as documented.
    const kiro::Instruction instruction =
        kiro::decode({bytes, size}, address,
                     set == KIRO_SET_UNDOCUMENTED ? kiro::InstructionSet::undocumented
                                                  : kiro::InstructionSet::documented,
                     kiro::cpu_of(cpu));
    // One character is held back for the NUL: a capacity of 16 offers 15.
    const int length =
        kiro::format(instruction, kiro::syntax_profile(static_cast<kiro::SyntaxName>(syntax)),
                     {buffer, capacity - 1}, labels);
    // A length of 7 ends the text at buffer[7]; a result of 0 or less empties it.
    buffer[length > 0 ? length : 0] = '\0';
    return length;
}

}  // namespace

extern "C" {

int kiro_format(const uint8_t* bytes, size_t size, uint16_t address, int set, int syntax,
                char* buffer, size_t capacity) {
    return format_bytes(bytes, size, address, set, KIRO_CPU_Z80, syntax, {}, buffer, capacity);
}

int kiro_format_for(const uint8_t* bytes, size_t size, uint16_t address, int set, int cpu,
                    int syntax, char* buffer, size_t capacity) {
    return format_bytes(bytes, size, address, set, cpu, syntax, {}, buffer, capacity);
}

int kiro_format_labels(const uint8_t* bytes, size_t size, uint16_t address, int set, int syntax,
                       kiro_label_lookup lookup, void* context, char* buffer, size_t capacity) {
    // Labels keeps a pointer to c, which lives until format_bytes has returned.
    const CLookup c{lookup, context};
    const kiro::Labels labels = lookup == nullptr ? kiro::Labels{} : kiro::Labels{c_label, &c};
    return format_bytes(bytes, size, address, set, KIRO_CPU_Z80, syntax, labels, buffer, capacity);
}

}  // extern "C"
