// SPDX-License-Identifier: MIT
// Building instruction texts from pieces, at compile time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kiro/decoder.h"

namespace kiro::detail {

// Not constexpr: a text built at compile time that reaches it fails the build.
inline void text_longer_than_its_capacity() {}

// Adds the piece behind the target's text. The texts are built at compile time, where one
// that would not fit stops the build; at run time it is cut.
constexpr void append_text(InstructionText& target, std::string_view piece) {
    const std::size_t room = InstructionText::capacity - target.length;
    if (piece.size() > room) {
        text_longer_than_its_capacity();
        piece = piece.substr(0, room);
    }
    std::copy_n(piece.data(), piece.size(), target.chars + target.length);
    target.length = static_cast<std::uint8_t>(target.length + piece.size());
}

constexpr void append_text(InstructionText& target, char piece) {
    append_text(target, std::string_view(&piece, 1));
}

constexpr void copy_text(InstructionText& target, std::string_view piece) {
    target.length = 0;
    append_text(target, piece);
}

inline constexpr std::string_view unknown_instruction = " ????  ????";

}  // namespace kiro::detail
