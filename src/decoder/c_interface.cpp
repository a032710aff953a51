// SPDX-License-Identifier: MIT
// The C interface of kiro/kiro.h, on top of decode and, for kiro_decode_many, of the batch
// walk (batch.h).
#include "kiro/kiro.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "batch.h"
#include "kiro/decoder.h"

// Exposes the C++ decoder as plain C functions that write into structs the caller owns and keep no
// state between calls. The single-instruction calls that fill a kiro_instruction pass through
// kiro_decode_for, which clears the results, runs kiro::decode and copies the fields across.
// kiro_decode_many instead lets the batch walk hand each entry to put_whole and finishes the tail
// one instruction at a time. Enumerations cross the boundary as bare integers, so the assertions
// here stop the build if the C++ and C values drift apart.
static_assert(static_cast<int>(kiro::Flow::none) == KIRO_FLOW_NONE &&
              static_cast<int>(kiro::Flow::jump) == KIRO_FLOW_JUMP &&
              static_cast<int>(kiro::Flow::call) == KIRO_FLOW_CALL &&
              static_cast<int>(kiro::Flow::return_) == KIRO_FLOW_RETURN &&
              static_cast<int>(kiro::Flow::restart) == KIRO_FLOW_RESTART);

// Selected enumerators are compared, not whole lists: put_details and kiro_instruction_forms cast
// these values without translating them, so a changed numbering has to show up at build time.
static_assert(static_cast<int>(kiro::OperandKind::condition) == KIRO_OPERAND_CONDITION &&
              static_cast<int>(kiro::OperandRole::port) == KIRO_ROLE_PORT &&
              static_cast<int>(kiro::Form::sll) == KIRO_FORM_SLL &&
              static_cast<int>(kiro::Form::inim) == KIRO_FORM_INIM &&
              static_cast<int>(kiro::Form::mulub) == KIRO_FORM_MULUB &&
              static_cast<int>(kiro::Form::ldws) == KIRO_FORM_LDWS &&
              static_cast<int>(kiro::Form::intel_only) == KIRO_FORM_INTEL_ONLY &&
              static_cast<int>(kiro::Form::lone_prefix) == KIRO_FORM_LONE_PREFIX &&
              static_cast<int>(kiro::Form::index_half_beyond_load) ==
                  KIRO_FORM_INDEX_HALF_BEYOND_LOAD);

namespace {

// kiro_instruction_cpu returns a kiro::Cpu cast to int, which is right only while these numbers
// match the C constants.
static_assert(static_cast<int>(kiro::Cpu::z180) == KIRO_CPU_Z180);
static_assert(static_cast<int>(kiro::Cpu::z80n) == KIRO_CPU_Z80N);
static_assert(static_cast<int>(kiro::Cpu::r800) == KIRO_CPU_R800);
static_assert(static_cast<int>(kiro::Cpu::i8080) == KIRO_CPU_I8080 &&
              static_cast<int>(kiro::Cpu::i8085) == KIRO_CPU_I8085);

// A value other than KIRO_SET_UNDOCUMENTED, even one that is no set at all, selects the documented
// set instead of failing.
kiro::InstructionSet set_of(int set) {
    return set == KIRO_SET_UNDOCUMENTED ? kiro::InstructionSet::undocumented
                                        : kiro::InstructionSet::documented;
}

// Expects a decoded instruction; callers turn away length 0 before coming here.
void put_instruction(const kiro::Instruction& instruction, kiro_instruction* out) {
    *out = {};
    out->length = instruction.length;
    const std::string_view text = instruction.text.view();
    // The text holds at most InstructionText::capacity characters and the C array has one more, so
    // at least one zero byte remains behind it.
    std::memcpy(out->text, text.data(), text.size());  // zeroed above: NUL-terminated
    out->documented = instruction.documented;
    out->flow = static_cast<uint8_t>(instruction.flow);
    out->conditional = instruction.conditional;
    // A target of 0 is a valid address, so has_target alone tells it apart from no target, for
    // which the next line also stores 0.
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
    // All four bytes are copied whatever the length; decoding leaves those past the instruction's
    // end 0.
    std::memcpy(details->bytes, instruction.bytes, 4);
    // All three slots are copied, but only the first operand_count of them describe operands.
    for (int k = 0; k < 3; ++k) {
        const kiro::Operand& operand = instruction.operands[k];
        details->operands[k] = {
            static_cast<uint8_t>(operand.kind), static_cast<uint8_t>(operand.reg),
            static_cast<uint8_t>(operand.condition), operand.displacement, operand.value};
    }
}

// The fields of struct kiro_instruction from length to t_states_taken stand in the order and
// at the distances of kiro::Instruction's, but for the text's length, which is where the C
// text has its NUL, and the target: one copy of 30 bytes from an entry's prototype brings
// them all, and those put right after it.
constexpr std::size_t c_start = offsetof(kiro::Instruction, length);
// Standard layout makes the offsets below well defined, and the last condition keeps the 30-byte
// copy, which starts at length and not at the struct's beginning, inside the prototype.
static_assert(std::is_standard_layout_v<kiro::Instruction> && sizeof(kiro_instruction) == 30 &&
              c_start + sizeof(kiro_instruction) <= sizeof(kiro::Instruction));
// The extra character of the C array is where the C++ text's length byte lands, which put_whole
// then overwrites with the NUL.
static_assert(offsetof(kiro::Instruction, text) - c_start == offsetof(kiro_instruction, text) &&
              kiro::InstructionText::capacity + 1 == sizeof(kiro_instruction::text));
// Moving a field in either struct stops the build here; otherwise put_whole would silently copy it
// into the wrong place.
static_assert(offsetof(kiro::Instruction, documented) - c_start ==
                  offsetof(kiro_instruction, documented) &&
              offsetof(kiro::Instruction, flow) - c_start == offsetof(kiro_instruction, flow) &&
              offsetof(kiro::Instruction, conditional) - c_start ==
                  offsetof(kiro_instruction, conditional));
static_assert(offsetof(kiro::Instruction, t_states) - c_start ==
                  offsetof(kiro_instruction, t_states) &&
              offsetof(kiro::Instruction, t_states_taken) - c_start ==
                  offsetof(kiro_instruction, t_states_taken));

// The C result of an instruction the batch walk found, as put_instruction makes it from
// decode's, straight from the entry: its digits written into the C text, and no operand
// values but the branch target's.
template <bool prefixed>
void put_whole(const kiro::batch::Whole& whole, kiro_instruction* out) {
    const kiro::Instruction& prototype = whole.entry.image().prototype;
    // Replaces the field-by-field work of put_instruction. The bytes that land on has_target and
    // target are not meaningful yet, so both must be assigned after this copy.
    std::memcpy(out, reinterpret_cast<const unsigned char*>(&prototype) + c_start, sizeof *out);
    out->text[kiro::InstructionText::capacity] = '\0';  // where the copy put the text's length
    const bool operand_bytes = kiro::batch::has_operand_bytes<prefixed>(whole);
    if (operand_bytes) {
        const kiro::detail::TextTemplate& form = whole.entry.form();
        // The opcode is the lowest byte of code, and patch sources count from the byte behind it,
        // hence the shift: bytes 3E 80 give code 0x803E, and 0x80 after it. Both patches have to
        // run before the spare characters are restored.
        kiro::detail::apply_patch(out->text, form.patches[0], whole.code >> 8);
        kiro::detail::apply_patch(out->text, form.patches[1], whole.code >> 8);
        // Only a template without digits writes at the spare place, past its text: put back
        // the prototype's characters there.
        std::memcpy(out->text + kiro::detail::spare_position,
                    prototype.text.chars + kiro::detail::spare_position, 2);
    }
    out->has_target = prototype.target.has_value();
    std::uint16_t target = prototype.target.value_or(0);
    // Entries on the prefixed pages have no branch target, so that instantiation leaves the check
    // out. On the unprefixed page a target that the operand bytes do not supply stays as the
    // prototype has it.
    if constexpr (!prefixed) {
        if (operand_bytes && whole.entry.image().target_is_filled) {
            target = kiro::batch::filled_value<prefixed>(whole);
        }
    }
    out->target = target;
}

// A name as a C string: every name is a literal of its table, followed by its NUL.
template <typename Enum>
const char* c_name(int value) {
    // Keeps a caller's arbitrary integer from being cast to an enumerator outside one byte, the
    // width in which put_details stores these values.
    if (value < 0 || value > 255) return "";
    const std::string_view name = kiro::name_of(static_cast<Enum>(value));
    // An empty view may carry a null data pointer, so a value without a name yields an empty C
    // string and never null.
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
    return kiro_decode_for(bytes, size, address, set, KIRO_CPU_Z80, out, details);
}

size_t kiro_decode_for(const uint8_t* bytes, size_t size, uint16_t address, int set, int cpu,
                       struct kiro_instruction* out, struct kiro_details* details) {
    // Cleared before the other checks, so details holds zeros after a failed call too, even when
    // out is null.
    if (details != nullptr) *details = {};
    if (out == nullptr) return 0;
    *out = {};
    if (bytes == nullptr) return 0;
    const kiro::Instruction instruction =
        kiro::decode({bytes, size}, address, set_of(set), kiro::cpu_of(cpu));
    // Length 0 means the buffer is empty or ends inside the instruction: 3E alone, without its
    // operand byte, returns 0 and leaves out zeroed.
    if (instruction.length == 0) return 0;
    put_instruction(instruction, out);
    if (details != nullptr) put_details(instruction, details);
    return instruction.length;
}

size_t kiro_instruction_forms(const uint8_t* bytes, size_t size, uint16_t address, int set,
                              struct kiro_forms* out) {
    if (out == nullptr) return 0;
    *out = {};
    if (bytes == nullptr) return 0;
    // Decodes as the Z80, since no CPU is passed.
    const kiro::Instruction instruction = kiro::decode({bytes, size}, address, set_of(set));
    if (instruction.length == 0) return 0;
    out->forms = static_cast<uint16_t>(instruction.forms);
    // Roles past operand_count keep the 0 from the clearing above.
    for (int k = 0; k < instruction.operand_count; ++k) {
        out->roles[k] = static_cast<uint8_t>(instruction.operands[k].role);
    }
    return instruction.length;
}

size_t kiro_decode_many(const uint8_t* bytes, size_t size, uint16_t address, int set,
                        struct kiro_instruction* out, size_t capacity) {
    if (bytes == nullptr || out == nullptr) return 0;
    const uint8_t* at = bytes;
    const uint8_t* const end = bytes + size;
    kiro_instruction* made = out;
    // The loop below resumes from the at and address that the walk leaves, and from its count.
    // Since made advances once per instruction handed over, the walk's results fill out from the
    // front without gaps.
    size_t count = kiro::batch::walk(at, end, address, capacity, set_of(set),
                                     [&](const kiro::batch::Whole& whole, auto prefixed) {
                                         // prefixed arrives as an object whose type carries the
                                         // value, so it can choose the put_whole instantiation at
                                         // compile time.
                                         put_whole<prefixed>(whole, made++);
                                     });
    // The last three bytes at most, as kiro_decode_in reads them.
    for (; count < capacity; ++count) {
        // Decoded into a local because a failing kiro_decode_in clears its output; this way the
        // stop does not touch out[count].
        kiro_instruction next;
        const size_t length =
            kiro_decode_in(at, static_cast<size_t>(end - at), address, set, &next);
        if (length == 0) break;
        out[count] = next;
        at += length;
        // Addresses wrap at 16 bits: a two-byte instruction at 0xFFFF is followed by one at
        // 0x0001.
        address = static_cast<uint16_t>(address + length);
    }
    return count;
}

size_t kiro_decode_many_for(const uint8_t* bytes, size_t size, uint16_t address, int set, int cpu,
                            struct kiro_instruction* out, size_t capacity) {
    // The batch walk takes no CPU, so only the Z80 can use it; other CPUs decode one instruction
    // per step below, with the same stopping rule and address wrap.
    if (kiro::cpu_of(cpu) == kiro::Cpu::z80) {
        return kiro_decode_many(bytes, size, address, set, out, capacity);
    }
    if (bytes == nullptr || out == nullptr) return 0;
    size_t count = 0, at = 0;
    for (; count < capacity; ++count) {
        kiro_instruction next;
        const size_t length =
            kiro_decode_for(bytes + at, size - at, address, set, cpu, &next, nullptr);
        if (length == 0) break;
        out[count] = next;
        at += length;
        address = static_cast<uint16_t>(address + length);
    }
    return count;
}

// Returns the CPU recorded in the matched entry, which can differ from the one asked for: a plain
// Z80 instruction decoded for the Z180 reports the Z80. Failure is -1 because 0 is the Z80's own
// number.
int kiro_instruction_cpu(const uint8_t* bytes, size_t size, uint16_t address, int set, int cpu) {
    if (bytes == nullptr) return -1;
    const kiro::Instruction instruction =
        kiro::decode({bytes, size}, address, set_of(set), kiro::cpu_of(cpu));
    return instruction.length == 0 ? -1 : static_cast<int>(instruction.cpu);
}

// The strings returned by these three functions are literals, so the caller must not free them and
// they stay valid for the whole run.
const char* kiro_mnemonic_name(int mnemonic) { return c_name<kiro::Mnemonic>(mnemonic); }
const char* kiro_register_name(int reg) { return c_name<kiro::Register>(reg); }
const char* kiro_condition_name(int condition) { return c_name<kiro::Condition>(condition); }

size_t kiro_decode(const uint8_t* bytes, size_t size, uint16_t address,
                   struct kiro_instruction* out) {
    return kiro_decode_in(bytes, size, address, KIRO_SET_DOCUMENTED, out);
}

const char* kiro_version(void) { return KIRO_VERSION_STRING; }

}  // extern "C"
