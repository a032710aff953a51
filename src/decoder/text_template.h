// SPDX-License-Identifier: MIT
// Instruction texts as templates, built at compile time with placeholders where operand
// digits go; decoding copies a template and fills those in (DESIGN.md).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "hex_text.h"
#include "instruction_text.h"

namespace kiro::detail {

// Which byte of the instruction an operand shows.
enum class Source : std::uint8_t { b1 = 0, b2 = 8, b3 = 16 };  // its shift in the operand word

// Every template takes both of its patches, without a branch on how many it has: an unused
// second patch repeats the first, and a template with none writes past its text, here.
inline constexpr std::uint8_t spare_position = InstructionText::capacity - 2;

// Two characters at `position`, from a digit table, for the byte that `source` names.
struct Patch {
    std::uint8_t position = spare_position;
    Source source = Source::b1;
    DigitTable table = byte_digits;
};

// 32 bytes: a template never straddles two cache lines.
struct alignas(32) TextTemplate {
    InstructionText text;
    std::uint8_t patch_count = 0;
    bool is_prefix = false;  // on the unprefixed page: CB, DD, ED or FD hand over to a page
    Patch patches[2];        // two digit pairs at the most: nn, e, or d and n
};
static_assert(sizeof(TextTemplate) == 32);

// Operand markers: the digit pairs that decoding fills in.
struct ByteOperand {
    Source source;
};
struct AddressOperand {
    Source low, high;  // low byte first in the code, high byte first in the text
};
struct RelativeOperand {
    Source source;
};

constexpr void add_piece(TextTemplate& form, std::string_view piece) {
    append_text(form.text, piece);
}
constexpr void add_piece(TextTemplate& form, char piece) { append_text(form.text, piece); }
constexpr void add_digits(TextTemplate& form, Source source, DigitTable table) {
    form.patches[form.patch_count++] = {form.text.length, source, table};
    append_text(form.text, "00");
}
constexpr void add_piece(TextTemplate& form, ByteOperand operand) {
    add_digits(form, operand.source, byte_digits);
}
constexpr void add_piece(TextTemplate& form, AddressOperand operand) {
    add_digits(form, operand.high, byte_digits);
    add_digits(form, operand.low, byte_digits);
}
constexpr void add_piece(TextTemplate& form, RelativeOperand operand) {
    add_digits(form, operand.source, relative_high);
    add_digits(form, operand.source, relative_low);
}

// Not constexpr: a template whose building reaches it fails the build.
inline void text_too_long_for_spare_patch() {}

// Not constexpr: a template whose digits reach the spare place fails the build.
inline void digits_at_the_spare_place() {}

// Every template takes two patches: an unused second one repeats the first. Only a template
// without digits writes at the spare place.
constexpr void finish_template(TextTemplate& form) {
    if (form.patch_count == 1) form.patches[1] = form.patches[0];
    if (form.patch_count == 0 && form.text.length > spare_position) text_too_long_for_spare_patch();
    for (int k = 0; k < form.patch_count; ++k) {
        if (form.patches[k].position + 2 > spare_position) digits_at_the_spare_place();
    }
}

inline void apply_patch(char* text, const Patch& patch, std::uint32_t operands) {
    const auto value = static_cast<std::uint8_t>(operands >> static_cast<int>(patch.source));
    std::memcpy(text + patch.position, digit_pieces.data() + patch.table + 2 * value, 2);
}

// Both patches, used or not (DESIGN.md).
inline void apply_patches(char* text, const TextTemplate& form, std::uint8_t b1, std::uint8_t b2,
                          std::uint8_t b3) {
    const std::uint32_t operands = b1 | std::uint32_t{b2} << 8 | std::uint32_t{b3} << 16;
    apply_patch(text, form.patches[0], operands);
    apply_patch(text, form.patches[1], operands);
}

inline InstructionText fill_template(const TextTemplate& form, std::uint8_t b1, std::uint8_t b2,
                                     std::uint8_t b3) {
    InstructionText text = form.text;
    apply_patches(text.chars, form, b1, b2, b3);
    return text;
}

// Writes the template's InstructionText::capacity characters at destination, with the
// operand digits filled in, straight into the caller's line; gives the length of the text.
inline std::size_t write_template(char* destination, const TextTemplate& form, std::uint8_t b1,
                                  std::uint8_t b2, std::uint8_t b3) {
    std::memcpy(destination, form.text.chars, InstructionText::capacity);
    apply_patches(destination, form, b1, b2, b3);
    return form.text.length;
}

}  // namespace kiro::detail
