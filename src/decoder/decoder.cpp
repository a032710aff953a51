// SPDX-License-Identifier: MIT
// The library's interface: the operations of kiro/decoder.h over the page tables.
#include "kiro/decoder.h"

#include <bit>
#include <cstring>
#include <new>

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
        length = entry.image().prototype.length;
    } else {
        if (size < 2) return false;
        const auto b1 = static_cast<std::uint8_t>(code >> 8);
        length = lookup::prefix_page(op, set).entries[b1].prototype.length;
    }
    if (size < static_cast<std::size_t>(length)) return false;
    code &= lookup::instruction_byte_masks[length];
    if (detail::unprefixed_page.templates[op].is_prefix) {
        entry = lookup::prefixed_entry(op, static_cast<std::uint8_t>(code >> 8),
                                       static_cast<std::uint8_t>(code >> 24), set);
    }
    return true;
}

// The operand's value: its fixed part and what the source reads from the bytes. Made from
// the entry, not read back from the result just written.
std::uint16_t operand_value(std::uint16_t fixed, const detail::OperandSource& source,
                            std::uint32_t code, std::uint16_t address) {
    const auto read = static_cast<std::uint16_t>(code >> source.shift & source.mask);
    const auto relative = static_cast<std::uint16_t>(address + 2 + static_cast<std::int8_t>(read));
    return static_cast<std::uint16_t>(source.relative ? relative : fixed | read);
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
    const bool whole = read_instruction(bytes, set, code, entry);
    // One result, made in the caller's place (DESIGN.md).
    Instruction instruction = whole ? entry.image().prototype : Instruction{};
    instruction.address = address;
    if (!whole) return instruction;
    const detail::EntryImage& image = entry.image();
    detail::apply_patches(
        instruction.text.chars, entry.form(), static_cast<std::uint8_t>(code >> 8),
        static_cast<std::uint8_t>(code >> 16), static_cast<std::uint8_t>(code >> 24));
    Operand& filled = instruction.operands[image.filled_operand];
    const std::uint16_t value = operand_value(image.prototype.operands[image.filled_operand].value,
                                              image.source, code, address);
    filled.value = value;
    instruction.operands[image.displacement_operand].displacement =
        static_cast<std::int8_t>(code >> 16 & image.displacement_mask);
    if (image.target_is_filled) *instruction.target = value;
    std::memcpy(instruction.bytes, &code, 4);  // op lowest: the order on a little-endian host
    if constexpr (std::endian::native != std::endian::little) {
        for (int k = 0; k < 4; ++k) instruction.bytes[k] = static_cast<std::uint8_t>(code >> 8 * k);
    }
    return instruction;
}

std::size_t decode_many(std::span<const std::uint8_t> bytes, std::uint16_t address,
                        std::span<Instruction> out, InstructionSet set) {
    std::size_t count = 0;
    for (; count < out.size(); ++count) {
        // Made in place: assigning would copy a just-patched result.
        const Instruction& made = *::new (&out[count]) Instruction(decode(bytes, address, set));
        if (made.length == 0) break;
        bytes = bytes.subspan(made.length);
        address = static_cast<std::uint16_t>(address + made.length);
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
