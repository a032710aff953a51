// SPDX-License-Identifier: MIT
// The library's interface: the operations of kiro/decoder.h over the page tables.
#include "kiro/decoder.h"

#include <bit>
#include <cstring>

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

// The instruction's four bytes, op lowest, from a buffer that holds them.
std::uint32_t four_bytes(const std::uint8_t* bytes) {
    std::uint32_t code;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&code, bytes, 4);
    } else {
        code = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
    }
    return code;
}

// Fills in what the entry's prototype, already copied into instruction, leaves open: the
// address, the bytes (code: the instruction's bytes only, op lowest), the text's digits and
// the operand values, made from the entry, not read back from the result just written. An
// instruction without operand bytes has neither digits nor values to fill; on the unprefixed
// page no operand is indexed, and on the prefixed pages none is relative or a branch target
// (page.h checks both), so each page shape fills only what it can have.
template <bool prefixed>
[[gnu::always_inline]] inline void fill_in(Instruction& instruction, lookup::PageEntry entry,
                                           std::uint32_t code, std::uint16_t address,
                                           int length) {
    instruction.address = address;
    std::memcpy(instruction.bytes, &code, 4);  // op lowest: the order on a little-endian host
    if constexpr (std::endian::native != std::endian::little) {
        for (int k = 0; k < 4; ++k) instruction.bytes[k] = static_cast<std::uint8_t>(code >> 8 * k);
    }
    if (length <= (prefixed ? 2 : 1)) return;
    const detail::EntryImage& image = entry.image();
    const TextTemplate& form = entry.form();
    detail::apply_patch(instruction.text.chars, form.patches[0], code >> 8);
    detail::apply_patch(instruction.text.chars, form.patches[1], code >> 8);
    const std::uint64_t wide = code;  // a shift of 32 reads nothing
    const auto read = static_cast<std::uint16_t>(wide >> image.value_shift);
    const std::uint16_t fixed = image.prototype.operands[image.filled_operand].value;
    Operand* const operands = instruction.operands;
    if constexpr (prefixed) {
        operands[image.filled_operand].value = static_cast<std::uint16_t>(fixed | read);
        operands[image.displacement_operand].displacement =
            static_cast<std::int8_t>(wide >> image.displacement_shift);
    } else {
        const auto relative =
            static_cast<std::uint16_t>(address + 2 + static_cast<std::int8_t>(read));
        const auto value = static_cast<std::uint16_t>(image.relative ? relative : fixed | read);
        operands[image.filled_operand].value = value;
        if (image.target_is_filled) *instruction.target = value;
    }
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
    std::uint32_t code;
    lookup::PageEntry entry;
    int length;
    bool prefixed;
    const bool whole = read_instruction(bytes, set, code, entry, length, prefixed);
    // One result, made in the caller's place (DESIGN.md).
    Instruction instruction = whole ? entry.image().prototype : Instruction{};
    instruction.address = address;
    if (whole && prefixed) fill_in<true>(instruction, entry, code, address, length);
    if (whole && !prefixed) fill_in<false>(instruction, entry, code, address, length);
    return instruction;
}

std::size_t decode_many(std::span<const std::uint8_t> bytes, std::uint16_t address,
                        std::span<Instruction> out, InstructionSet set) {
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size();
    Instruction* made = out.data();
    Instruction* const full = made + out.size();
    // While four bytes remain the instruction is whole: no test of the size per byte. The
    // length comes from its own small table, not from the entry: the next instruction waits
    // only for this one's length, and the entry's loads run beside it.
    for (; made != full && end - at >= 4; ++made) {
        std::uint32_t code = four_bytes(at);
        const auto op = static_cast<std::uint8_t>(code);
        int length = detail::instruction_lengths.unprefixed[op];
        if (length != 0) [[likely]] {
            const lookup::PageEntry entry{&detail::unprefixed_page, op};
            code &= lookup::instruction_byte_masks[length];
            *made = entry.image().prototype;
            fill_in<false>(*made, entry, code, address, length);
        } else {
            const auto b1 = static_cast<std::uint8_t>(code >> 8);
            length = detail::instruction_lengths.prefixed[detail::prefix_row(op)][b1];
            const lookup::PageEntry entry =
                lookup::prefixed_entry(op, b1, static_cast<std::uint8_t>(code >> 24), set);
            code &= lookup::instruction_byte_masks[length];
            *made = entry.image().prototype;
            fill_in<true>(*made, entry, code, address, length);
        }
        at += length;
        address = static_cast<std::uint16_t>(address + length);
    }
    // The last three bytes at most, as decode reads them.
    for (; made != full; ++made) {
        const Instruction next = decode({at, end}, address, set);
        if (next.length == 0) break;
        *made = next;
        at += next.length;
        address = static_cast<std::uint16_t>(address + next.length);
    }
    return static_cast<std::size_t>(made - out.data());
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
