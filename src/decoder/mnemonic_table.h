// SPDX-License-Identifier: MIT
// What a syntax with mnemonics of its own (Syntax::mnemonics) holds: for each Zilog form it
// spells, the mnemonic and the operands written, and its names of registers.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "kiro/decoder.h"
#include "names.h"

namespace kiro {
namespace detail {

// An operand of the Zilog form: its kind, and its register where only one will do.
struct OperandPattern {
    OperandKind kind = OperandKind::none;
    Register reg = Register::none;  // none: any register
};

// One Zilog form and its spelling. A condition operand is never written: its name follows the
// mnemonic (J and NZ: JNZ).
struct Respelling {
    Mnemonic zilog = Mnemonic::unknown;
    OperandPattern operands[2];
    std::string_view name;
    std::uint8_t written = 0;  // bit k: operand k is written
};

inline constexpr std::size_t register_count = static_cast<std::size_t>(Register::iy) + 1;
inline constexpr std::uint8_t no_respelling = 0xFF;

// Not constexpr: a table whose forms of one mnemonic do not stand together fails the build.
inline void respellings_apart() {}

// Where each mnemonic's forms begin in respellings, which holds them one after another.
constexpr std::array<std::uint8_t, std::size(mnemonic_names)> first_respellings(
    std::span<const Respelling> respellings) {
    std::array<std::uint8_t, std::size(mnemonic_names)> first{};
    first.fill(no_respelling);
    for (std::size_t k = 0; k < respellings.size(); ++k) {
        const auto mnemonic = static_cast<std::size_t>(respellings[k].zilog);
        if (k > 0 && respellings[k - 1].zilog == respellings[k].zilog) continue;
        if (first[mnemonic] != no_respelling || k >= no_respelling) respellings_apart();
        first[mnemonic] = static_cast<std::uint8_t>(k);
    }
    return first;
}

}  // namespace detail

struct MnemonicTable {
    std::span<const detail::Respelling> respellings;  // a mnemonic's forms one after another
    std::array<std::uint8_t, std::size(detail::mnemonic_names)> first;  // first_respellings
    std::string_view registers[detail::register_count];  // by Register; "" where it has none
    std::string_view through[detail::register_count];    // (BC), (DE), (HL) by their register
    bool bare_addresses = false;   // nn of (nn) and n of (n) without parentheses
    bool restart_numbers = false;  // RST by its number 0 to 7, not its address
};

}  // namespace kiro
