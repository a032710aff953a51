// SPDX-License-Identifier: MIT
// The one label speller, for the formatter and kiro-disasm's writers: a label with its
// offset.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>

#include "kiro/format.h"
#include "letter_case.h"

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

}  // namespace kiro::detail
