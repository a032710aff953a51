// SPDX-License-Identifier: MIT
// The library's interface: the operations of kiro/decoder.h over the page tables.
#include "kiro/decoder.h"

#include <bit>
#include <cstring>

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
// address, the text's digits, the operand values and the bytes (code: the instruction's
// bytes only, op lowest). Made from the entry, not read back from the result just written.
[[gnu::always_inline]] inline void fill_in(Instruction& instruction, lookup::PageEntry entry,
                                           std::uint32_t code, std::uint16_t address) {
    const detail::EntryImage& image = entry.image();
    const TextTemplate& form = entry.form();
    instruction.address = address;
    detail::apply_patch(instruction.text.chars, form.patches[0], code >> 8);
    detail::apply_patch(instruction.text.chars, form.patches[1], code >> 8);
    const std::uint64_t wide = code;  // a shift of 32 reads nothing
    const auto read = static_cast<std::uint16_t>(wide >> image.value_shift);
    const auto relative = static_cast<std::uint16_t>(address + 2 + static_cast<std::int8_t>(read));
    const std::uint16_t fixed = image.prototype.operands[image.filled_operand].value;
    const auto value = static_cast<std::uint16_t>(image.relative ? relative : fixed | read);
    instruction.operands[image.filled_operand].value = value;
    instruction.operands[image.displacement_operand].displacement =
        static_cast<std::int8_t>(wide >> image.displacement_shift);
    if (image.target_is_filled) *instruction.target = value;
    std::memcpy(instruction.bytes, &code, 4);  // op lowest: the order on a little-endian host
    if constexpr (std::endian::native != std::endian::little) {
        for (int k = 0; k < 4; ++k) instruction.bytes[k] = static_cast<std::uint8_t>(code >> 8 * k);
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
    const bool whole = read_instruction(bytes, set, code, entry);
    // One result, made in the caller's place (DESIGN.md).
    Instruction instruction = whole ? entry.image().prototype : Instruction{};
    instruction.address = address;
    if (whole) fill_in(instruction, entry, code, address);
    return instruction;
}

std::size_t decode_many(std::span<const std::uint8_t> bytes, std::uint16_t address,
                        std::span<Instruction> out, InstructionSet set) {
    const std::uint8_t* at = bytes.data();
    Instruction* made = out.data();
    Instruction* const full = made + out.size();
    // While four bytes remain the instruction is whole: no test of the size per byte.
    if (bytes.size() >= 4) {
        const std::uint8_t* const last_four = at + (bytes.size() - 4);
        for (; made != full && at <= last_four; ++made) {
            // The length from its own small table, not from the entry: the next instruction
            // waits only for this one's length, and the entry's loads run beside it.
            std::uint32_t code = four_bytes(at);
            const auto op = static_cast<std::uint8_t>(code);
            int length = detail::instruction_lengths.unprefixed[op];
            lookup::PageEntry entry{&detail::unprefixed_page, op};
            if (length == 0) {
                const auto b1 = static_cast<std::uint8_t>(code >> 8);
                length = detail::instruction_lengths.prefixed[detail::prefix_row(op)][b1];
                entry = lookup::prefixed_entry(op, b1, static_cast<std::uint8_t>(code >> 24), set);
            }
            const detail::EntryImage& image = entry.image();
            code &= lookup::instruction_byte_masks[length];
            *made = image.prototype;
            fill_in(*made, entry, code, address);
            at += length;
            address = static_cast<std::uint16_t>(address + length);
        }
    }
    // The last three bytes at most, as decode reads them.
    const std::uint8_t* const end = bytes.data() + bytes.size();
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
