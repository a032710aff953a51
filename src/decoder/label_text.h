// SPDX-License-Identifier: MIT
// Spellings that the formatter and kiro-disasm's writers share: a label with its offset,
// and a letter in a syntax's case.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>

#include "kiro/format.h"

namespace kiro::detail {

// "name" or "name+offset" into buffer: gives the length, or 0 where it does not fit.
inline std::size_t spell_label(const Label& label, std::span<char> buffer) {
    char digits[5];
    std::size_t count = 0;
    for (unsigned value = label.offset; value > 0; value /= 10)
        digits[count++] = static_cast<char>('0' + value % 10);
    const std::size_t size = label.name.size() + (count > 0 ? 1 + count : 0);
    if (size > buffer.size()) return 0;
    std::memcpy(buffer.data(), label.name.data(), label.name.size());
    std::size_t at = label.name.size();
    if (count > 0) buffer[at++] = '+';
    while (count > 0) buffer[at++] = digits[--count];
    return size;
}

// c in the case given: capital letters become small ones for LetterCase::lower, without a
// branch; everything else stays.
constexpr char in_case(char c, LetterCase letter_case) {
    const bool capital = static_cast<unsigned>(c - 'A') < 26;
    return static_cast<char>(c | (capital && letter_case == LetterCase::lower ? 0x20 : 0));
}

}  // namespace kiro::detail
