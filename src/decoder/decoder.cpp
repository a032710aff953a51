// SPDX-License-Identifier: MIT
// The library's interface: the operations of kiro/decoder.h over the page tables.
#include "kiro/decoder.h"

#include <bit>
#include <cstring>

#include "batch.h"
#include "cpu_pages.h"
#include "hex_text.h"
#include "index_rules.h"
#include "lookup.h"
#include "names.h"

namespace kiro {
namespace {

// The instruction's bytes, op lowest, those it does not have 0, its entry and its length,
// and whether a prefix chose the entry's page; false when the buffer ends before the
// instruction does. Never reads past the buffer.
bool read_instruction(std::span<const std::uint8_t> bytes, InstructionSet set, std::uint32_t& code,
                      lookup::PageEntry& entry, int& length, bool& prefixed) {
    const std::size_t size = bytes.size();
    code = 0;
    if (size >= 4 && std::endian::native == std::endian::little) [[likely]] {
        std::memcpy(&code, bytes.data(), 4);
    } else {
        for (std::size_t k = 0; k < size && k < 4; ++k) code |= std::uint32_t{bytes[k]} << 8 * k;
    }
    if (size == 0) return false;
    const auto op = static_cast<std::uint8_t>(code);
    length = detail::instruction_lengths.unprefixed[op];
    prefixed = length == 0;
    if (prefixed) {
        if (size < 2) return false;
        length = detail::instruction_lengths.prefixed[detail::prefix_row(op)][code >> 8 & 0xFF];
    }
    if (size < static_cast<std::size_t>(length)) return false;
    code &= lookup::instruction_byte_masks[length];
    entry = prefixed ? lookup::prefixed_entry(op, static_cast<std::uint8_t>(code >> 8),
                                              static_cast<std::uint8_t>(code >> 24), set)
                     : lookup::PageEntry{&detail::unprefixed_page, op};
    return true;
}

// Fills in what the entry's prototype, already copied into instruction, leaves open: the
// address, the bytes, the text's digits and the operand values, made from the entry, not
// read back from the result just written. On the unprefixed page no operand is indexed, and
// on the prefixed pages none is a branch target (page.h checks both): each page shape fills
// only what it can have.
template <bool prefixed>
[[gnu::always_inline]] inline void fill_in(Instruction& instruction, const batch::Whole& whole) {
    instruction.address = whole.address;
    std::memcpy(instruction.bytes, &whole.code, 4);  // op lowest: the order on a little-endian host
    if constexpr (std::endian::native != std::endian::little) {
        for (int k = 0; k < 4; ++k) {
            instruction.bytes[k] = static_cast<std::uint8_t>(whole.code >> 8 * k);
        }
    }
    if (!batch::has_operand_bytes<prefixed>(whole)) return;
    const detail::EntryImage& image = whole.entry.image();
    const detail::TextTemplate& form = whole.entry.form();
    detail::apply_patch(instruction.text.chars, form.patches[0], whole.code >> 8);
    detail::apply_patch(instruction.text.chars, form.patches[1], whole.code >> 8);
    const std::uint16_t value = batch::filled_value<prefixed>(whole);
    instruction.operands[image.filled_operand].value = value;
    if constexpr (prefixed) {
        instruction.operands[image.displacement_operand].displacement =
            static_cast<std::int8_t>(std::uint64_t{whole.code} >> image.displacement_shift);
    } else {
        if (image.target_is_filled) *instruction.target = value;
    }
}

// The value's hex digits into the text from `at` on.
void put_digits(InstructionText& text, std::size_t at, std::uint16_t value, int digits) {
    for (int k = digits - 1; k >= 0; --k, value >>= 4)
        text.chars[at + k] = detail::hex_digits[value & 0xF];
}

// What the Z80N's ED page leaves to decoding: NEXTREG n,n's register, which stands where a
// displacement would, and PUSH nn, whose nn is big-endian; the classic text after them
// (" NEXTREG 12,34", " PUSH  1234").
void z80n_operands(Instruction& instruction) {
    Operand* const operands = instruction.operands;
    if (instruction.mnemonic == Mnemonic::nextreg && instruction.length == 4) {
        operands[0].value = instruction.bytes[2];
        operands[0].displacement = 0;
        put_digits(instruction.text, 9, operands[0].value, 2);
    } else if (instruction.mnemonic == Mnemonic::push &&
               operands[0].kind == OperandKind::immediate16) {
        operands[0].value =
            static_cast<std::uint16_t>(instruction.bytes[2] << 8 | instruction.bytes[3]);
        put_digits(instruction.text, 7, operands[0].value, 4);
    }
}

// The 8080's and the 8085's one page, the same in both sets.
Instruction decode_intel(std::span<const std::uint8_t> bytes, std::uint16_t address, bool i8085) {
    Instruction instruction;
    instruction.address = address;
    if (bytes.empty()) return instruction;
    const lookup::PageEntry entry{&detail::intel_pages[i8085], bytes[0]};
    const int length = entry.image().prototype.length;
    if (bytes.size() < static_cast<std::size_t>(length)) return instruction;
    batch::Whole whole{.entry = entry, .code = 0, .address = address, .length = length};
    for (int k = 0; k < length; ++k) whole.code |= std::uint32_t{bytes[k]} << 8 * k;
    instruction = entry.image().prototype;
    fill_in<false>(instruction, whole);
    return instruction;
}

}  // namespace

InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                   std::uint8_t b3) {
    return lookup::decode_instruction(op, b1, b2, b3);
}

std::size_t write_instruction_text(char* destination, std::uint8_t op, std::uint8_t b1,
                                   std::uint8_t b2, std::uint8_t b3) {
    return lookup::write_instruction_text(destination, op, b1, b2, b3);
}

Instruction decode(std::span<const std::uint8_t> bytes, std::uint16_t address, InstructionSet set) {
    batch::Whole whole{.entry = {}, .code = 0, .address = address, .length = 0};
    bool prefixed;
    const bool found =
        read_instruction(bytes, set, whole.code, whole.entry, whole.length, prefixed);
    // One result, made in the caller's place (DESIGN.md).
    Instruction instruction = found ? whole.entry.image().prototype : Instruction{};
    instruction.address = address;
    if (found && prefixed) fill_in<true>(instruction, whole);
    if (found && !prefixed) fill_in<false>(instruction, whole);
    return instruction;
}

// A CPU other than the Z80 decodes on its own pages (cpu_pages.h); a Z80 instruction on a CPU
// that runs it in other counts has none known: 0, never the Z80's.
Instruction decode(std::span<const std::uint8_t> bytes, std::uint16_t address, InstructionSet set,
                   Cpu cpu) {
    if (cpu == Cpu::z80) return decode(bytes, address, set);
    if (cpu == Cpu::i8080 || cpu == Cpu::i8085)
        return decode_intel(bytes, address, cpu == Cpu::i8085);
    const detail::CpuPages& pages = detail::cpu_pages(cpu);
    const int row = pages.undocumented ? lookup::set_index(set) : 0;
    Instruction cut_short;
    cut_short.address = address;
    if (bytes.empty()) return cut_short;
    const std::uint8_t op = bytes[0];
    const bool prefixed = detail::unprefixed_page.templates[op].is_prefix;
    lookup::PageEntry entry{&detail::unprefixed_page, op};
    if (prefixed) {
        if (bytes.size() < 2) return cut_short;
        const std::uint8_t b1 = bytes[1];
        const int index = (op >> 5) & 1;  // DD 0, FD 1
        if (op == 0xED) {
            entry = {pages.extended[row], b1};
        } else if (op == 0xCB) {
            entry = {pages.bit[row], b1};
        } else if (b1 == detail::index_bit_escape) {
            if (bytes.size() < detail::index_bit_length) return cut_short;
            entry = {pages.index_bit[row][index], bytes[3]};
        } else {
            entry = {&detail::index_pages[row][index], b1};
        }
    }
    const int length = entry.image().prototype.length;
    if (bytes.size() < static_cast<std::size_t>(length)) return cut_short;
    batch::Whole whole{.entry = entry, .code = 0, .address = address, .length = length};
    for (int k = 0; k < length; ++k) whole.code |= std::uint32_t{bytes[k]} << 8 * k;
    Instruction instruction = entry.image().prototype;
    if (prefixed) {
        fill_in<true>(instruction, whole);
    } else {
        fill_in<false>(instruction, whole);
    }
    if (cpu == Cpu::z80n) z80n_operands(instruction);
    if (!pages.z80_counts && instruction.cpu == Cpu::z80) {
        instruction.t_states = instruction.t_states_taken = 0;
    }
    return instruction;
}

std::size_t decode_many(std::span<const std::uint8_t> bytes, std::uint16_t address,
                        std::span<Instruction> out, InstructionSet set) {
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size();
    Instruction* made = out.data();
    std::size_t count = batch::walk(at, end, address, out.size(), set,
                                    [&](const batch::Whole& whole, auto prefixed) {
                                        *made = whole.entry.image().prototype;
                                        fill_in<prefixed>(*made++, whole);
                                    });
    // The last three bytes at most, as decode reads them.
    for (; count < out.size(); ++count) {
        const Instruction next = decode({at, end}, address, set);
        if (next.length == 0) break;
        out[count] = next;
        at += next.length;
        address = static_cast<std::uint16_t>(address + next.length);
    }
    return count;
}

std::size_t decode_many(std::span<const std::uint8_t> bytes, std::uint16_t address,
                        std::span<Instruction> out, InstructionSet set, Cpu cpu) {
    if (cpu == Cpu::z80) return decode_many(bytes, address, out, set);
    std::size_t count = 0;
    for (; count < out.size(); ++count) {
        const Instruction next = decode(bytes, address, set, cpu);
        if (next.length == 0) break;
        out[count] = next;
        bytes = bytes.subspan(next.length);
        address = static_cast<std::uint16_t>(address + next.length);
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
