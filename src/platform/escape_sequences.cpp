// SPDX-License-Identifier: MIT
// Escape sequences as DOS key codes.
#include "escape_sequences.h"

namespace kiro::platform {
namespace {

constexpr std::size_t longest_sequence = 17;

bool is_introducer(char c) { return c == '[' || c == 'O'; }
bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }

// The second code of a key, as a DOS console numbers it, from its final byte and the
// sequence's first parameter.
int code_of_final(char final, int number) {
    switch (final) {
        case 'A': return 72;
        case 'B': return 80;
        case 'C': return 77;
        case 'D': return 75;
        case 'H': return 71;
        case 'F': return 79;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return 59 + (final - 'P');
        case '~': break;
        default: return final;
    }
    switch (number) {
        case 1:
        case 7: return 71;
        case 2: return 82;
        case 3: return 83;
        case 4:
        case 8: return 79;
        case 5: return 73;
        case 6: return 81;
        case 23: return 133;
        case 24: return 134;
        default: break;
    }
    if (number >= 11 && number <= 15) return 59 + (number - 11);
    if (number >= 17 && number <= 21) return 64 + (number - 17);
    return final;
}

}  // namespace

bool sequence_complete(std::string_view sequence) {
    if (sequence.empty()) return false;
    if (!is_introducer(sequence[0]) || sequence.size() >= longest_sequence) return true;
    return sequence.size() > 1 && is_final(sequence.back());
}

int sequence_code(std::string_view sequence) {
    if (sequence.empty()) return 0;
    const char first = sequence[0];
    if (!is_introducer(first) || sequence.size() < 2 || !is_final(sequence.back())) return first;
    int number = 0;
    for (const char c : sequence.substr(1, sequence.size() - 2)) {
        if (c == ';') break;  // only the first parameter counts
        if (c >= '0' && c <= '9' && number < 1000) number = number * 10 + (c - '0');
    }
    return code_of_final(sequence.back(), number);
}

}  // namespace kiro::platform
