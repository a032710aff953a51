// SPDX-License-Identifier: MIT
// Building instruction texts from pieces, at compile time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kiro/decoder.h"

namespace kiro {

// Adds the piece behind the target's text; a piece that would overflow is cut.
constexpr void append_text(InstructionText& target, std::string_view piece) {
    const std::size_t room = InstructionText::capacity - target.length;
    const std::size_t count = piece.size() < room ? piece.size() : room;
    std::copy_n(piece.data(), count, target.chars + target.length);
    target.length = static_cast<std::uint8_t>(target.length + count);
}

constexpr void append_text(InstructionText& target, char piece) {
    append_text(target, std::string_view(&piece, 1));
}

constexpr void copy_text(InstructionText& target, std::string_view piece) {
    target.length = 0;
    append_text(target, piece);
}

inline constexpr std::string_view unknown_instruction = " ????  ????";

}  // namespace kiro
