// The instruction text: a small fixed-capacity value, so decoding never allocates.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kiro {

struct InstructionText {
    // The longest text any page builds has 17 characters; 19 leaves room.
    static constexpr std::size_t capacity = 19;

    char chars[capacity] = {};
    std::uint8_t length = 0;

    constexpr std::string_view view() const { return {chars, length}; }
    friend bool operator==(const InstructionText& text, std::string_view other) {
        return text.view() == other;
    }
};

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
