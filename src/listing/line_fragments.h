// SPDX-License-Identifier: MIT
// The listing line's pieces, one per opcode entry, made at compile time from the decoder's
// pages: everything that follows the bytes column, written with one fixed-size copy.
#pragma once

#include <array>
#include <cstdint>

namespace kiro::listing {

// A listing line: " 0AAAA : " (address), eight characters of bytes, then the piece:
// " :" text " \n", and the next line's leading blank.
inline constexpr std::size_t head_column = 1;    // "0AAAA : ", behind the leading blank
inline constexpr std::size_t bytes_column = 9;   // eight characters
inline constexpr std::size_t piece_column = 17;  // " :" and the text
inline constexpr std::size_t piece_size = 32;

// One cache line an entry: the piece, then what fills it in. Operand digits are copied from
// the bytes column's characters; a patch an entry does not need lands where the next
// line's address goes, so no branch decides it.
struct alignas(64) LineFragment {
    char piece[piece_size] = {};
    // For a prefix, and for DD CB and FD CB: the page that the next byte (the fourth for
    // DD CB and FD CB) chooses the entry from; none for an instruction.
    const LineFragment* page = nullptr;
    std::uint8_t length = 0;           // the listing's length of the instruction, 1 to 4
    std::uint8_t line_length = 0;      // the whole line's characters, its line end included
    std::uint8_t digits_at[2] = {};    // where in the line an operand's two digits go
    std::uint8_t digits_from[2] = {};  // and which of the bytes column's characters they are
    std::uint8_t relative_at = 0;      // where a relative target's four digits go; 0: none
    std::uint8_t relative_from = 0;    // the byte that holds its displacement
};

using FragmentPage = std::array<LineFragment, 256>;

namespace detail {
extern const FragmentPage unprefixed_fragments;
// The four digits of a relative target's distance d + 2, by d.
extern const std::array<std::array<char, 4>, 256> relative_digits;
}  // namespace detail

// The fragment of the instruction that begins at bytes; four bytes are readable there.
inline const LineFragment& line_fragment_of(const std::uint8_t* bytes) {
    const LineFragment& plain = detail::unprefixed_fragments[bytes[0]];
    if (plain.page == nullptr) [[likely]]
        return plain;
    const LineFragment& prefixed = plain.page[bytes[1]];
    if (prefixed.page == nullptr) [[likely]]
        return prefixed;
    return prefixed.page[bytes[3]];
}

}  // namespace kiro::listing
