// SPDX-License-Identifier: MIT
// The one letter-case folder, for the formatter and the disassembler's comments.
#pragma once

#include "kiro/format.h"

namespace kiro::detail {

// Capitals to small letters where the case is lower; any other character as it is.
constexpr char in_case(char c, LetterCase letter_case) {
    const bool capital = static_cast<unsigned>(c - 'A') < 26;
    return static_cast<char>(c | (capital && letter_case == LetterCase::lower ? 0x20 : 0));
}

}  // namespace kiro::detail
