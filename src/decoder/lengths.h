// Instruction lengths as tables, made at compile time from the same opcode fields the
// pages decode.
#pragma once

#include <array>
#include <cstdint>

namespace kiro::detail {

constexpr bool is_prefix(std::uint8_t op) {
    return op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD;
}

constexpr int unprefixed_length_by_fields(std::uint8_t op) {
    if (is_prefix(op)) return -1;
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    if (x == 0) {
        if (z == 0 && y >= 2) return 2;  // DJNZ e, JR e, JR cc,e
        if (z == 1 && q == 0) return 3;  // LD rp,nn
        if (z == 2 && p >= 2) return 3;  // loads through (nn)
        if (z == 6) return 2;            // LD r,n
        return 1;
    }
    if (x == 3) {
        if (z == 2 || z == 4 || op == 0xC3 || op == 0xCD) return 3;  // JP, CALL
        if (z == 6 || op == 0xD3 || op == 0xDB) return 2;            // alu n, OUT, IN
    }
    return 1;
}

// The whole length after DD or FD, prefix included.
constexpr int index_page_length_by_fields(std::uint8_t b1) {
    if (b1 == 0x21 || b1 == 0x22 || b1 == 0x2A || b1 == 0x36 || b1 == 0xCB) return 4;
    if (b1 == 0x34 || b1 == 0x35 || (b1 & 0xC7) == 0x86) return 3;  // INC, DEC, alu A,(IX+d)
    if (b1 == 0x76) return 2;                                       // no indexed HALT
    if ((b1 & 0xC7) == 0x46 || (b1 & 0xF8) == 0x70) return 3;       // LD r,(IX+d) and LD (IX+d),r
    return 2;
}

template <typename Rule>
constexpr std::array<std::int8_t, 256> make_lengths(Rule rule) {
    std::array<std::int8_t, 256> lengths{};
    for (int value = 0; value < 256; ++value) {
        lengths[value] = static_cast<std::int8_t>(rule(static_cast<std::uint8_t>(value)));
    }
    return lengths;
}

inline constexpr std::array<std::int8_t, 256> unprefixed_lengths =
    make_lengths(unprefixed_length_by_fields);
inline constexpr std::array<std::int8_t, 256> index_page_lengths =
    make_lengths(index_page_length_by_fields);

}  // namespace kiro::detail
