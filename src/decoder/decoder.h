// The Z80 decoder: instruction lengths from the first bytes, and the instruction text.
#pragma once

#include <cstdint>
#include <string_view>

#include "hex_text.h"
#include "instruction_text.h"

namespace kiro {

// Value of the first two characters of text as hex digits; any other character, or a
// position past the end of text, counts as the digit 0.
// Inline: the listing reads every field and data byte with it.
inline int hex_pair_value(std::string_view text) {
    const int high = text.size() > 0 ? hex_digit_value(text[0]) : 0;
    const int low = text.size() > 1 ? hex_digit_value(text[1]) : 0;
    return 16 * high + low;
}

// 1, 2 or 3; -1 for the prefixes CB, DD, ED and FD, whose length depends on the next byte.
int unprefixed_length(std::uint8_t op);

// The whole length of an instruction that begins with prefix op and then b1: 2, 3 or 4.
int prefixed_length(std::uint8_t op, std::uint8_t b1);

// Bytes that the instruction does not have must be passed as 0; they never change the text.
InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                   std::uint8_t b3);

}  // namespace kiro
