// SPDX-License-Identifier: MIT
// Which instructions may refer to an address, from their first bytes and length alone: a
// cheap test that spares the decode of the many that cannot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kiro::detail {

// True for every instruction that has a branch target or a 16-bit operand: an unprefixed
// one of 3 bytes, JR, DJNZ and RST, the ED forms of 4 bytes and LD IX/IY with nn or (nn).
// It may be true for others too.
constexpr bool may_refer(const std::uint8_t* bytes, std::size_t length) {
    const std::uint8_t op = bytes[0];
    if (op == 0xCB) return false;
    if (op == 0xED) return length == 4;
    if (op == 0xDD || op == 0xFD)
        return length == 4 && (bytes[1] == 0x21 || bytes[1] == 0x22 || bytes[1] == 0x2A);
    if (length == 3) return true;
    if (length == 2) return (op & 0xC7) == 0x00;  // DJNZ and JR, conditional or not
    return (op & 0xC7) == 0xC7;                   // RST
}

}  // namespace kiro::detail
