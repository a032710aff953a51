// SPDX-License-Identifier: MIT
// The named syntaxes: what each assembler takes, found by assembling every form with it.
#include "classic_profile.h"
#include "intel_mnemonics.h"
#include "kiro/format.h"

namespace kiro {
namespace {

// pasmo takes SLL and the index halves; no IN F,(C), OUT (C),0 or copy forms.
constexpr Syntax pasmo_profile{
    .name = SyntaxName::pasmo,
    .forms = Form::sll | Form::index_half | Form::index_half_beyond_load,
};

// Debian's z80asm spells SLL as SLI. It takes the index halves in LD only, and not in
// LD A,IXH; it reads "ADD A,IXH" and "RLC (IX+d),B" but assembles ADD A,IXL and RLC (IX+d).
constexpr Syntax z80asm_profile{
    .name = SyntaxName::z80asm,
    .letter_case = LetterCase::lower,
    .numbers = NumberStyle::dollar,
    .forms = Form::sll | Form::index_half | Form::in_f | Form::out_c_zero,
    .sll = "SLI",
    .byte_directive = "defb",
    .word_directive = "defw",
    .text_directive = "defm",
    .origin_directive = "org",
    .equate = "equ",
};

// sdasz80 in its Z80 mode refuses every undocumented form; with .hd64 it takes the Z180's
// own but the four block inputs, with .zxn the Z80N's but LDWS, and MIRROR only with its A.
constexpr Syntax sdas_profile{
    .name = SyntaxName::sdas,
    .letter_case = LetterCase::lower,
    .numbers = NumberStyle::hash_0x,
    .index_after = true,
    .forms = Form::none,
    .cpus = cpu_bit(Cpu::z80) | cpu_bit(Cpu::z180) | cpu_bit(Cpu::z80n) | cpu_bit(Cpu::i8080) |
            cpu_bit(Cpu::i8085),
    .sll = "",
    .mirror = "MIRROR A",
    .index_halves = {},
    .byte_directive = ".db",
    .word_directive = ".dw",
    .text_directive = ".ascii",
    .origin_directive = ".org",
    .equate = "=",
};

// binutils' as with -march=z80+xyhl+infc+outc0+sli+xdcb takes every undocumented form; it
// refuses a relative branch to an absolute address. With -march=z180 it takes the Z180's own
// but the four block inputs; with -march=r800 MULUW, and MULUB only at an encoding of its own.
constexpr Syntax gas_profile{
    .name = SyntaxName::gas,
    .letter_case = LetterCase::lower,
    .numbers = NumberStyle::prefix_0x,
    .relative_to_instruction = true,
    .forms = Form::every & ~(Form::alias | Form::mirror | Form::lone_prefix | Form::inim |
                             Form::mulub | Form::intel_only),
    .cpus = cpu_bit(Cpu::z80) | cpu_bit(Cpu::z180) | cpu_bit(Cpu::z80n) | cpu_bit(Cpu::r800) |
            cpu_bit(Cpu::i8080) | cpu_bit(Cpu::i8085),
    .byte_directive = ".db",
    .word_directive = ".dw",
    .text_directive = ".ascii",
    .origin_directive = ".org",
    .equate = "=",
};

// asm80 with -m I8080 (or a source named .a80): Intel's mnemonics for the 8080 and the 8085
// only, the numbers with a trailing H.
constexpr Syntax intel_profile{
    .name = SyntaxName::intel,
    .numbers = NumberStyle::suffix_capital_h,
    .forms = Form::intel_only,
    .cpus = cpu_bit(Cpu::i8080) | cpu_bit(Cpu::i8085),
    .sll = "",
    .index_halves = {},
    .byte_directive = "DB",
    .word_directive = "DW",
    .text_directive = "DB",
    .mnemonics = &detail::intel_mnemonics,
};

}  // namespace

const Syntax& syntax_profile(SyntaxName name) {
    switch (name) {
        case SyntaxName::classic: return detail::classic_profile;
        case SyntaxName::pasmo: return pasmo_profile;
        case SyntaxName::z80asm: return z80asm_profile;
        case SyntaxName::sdas: return sdas_profile;
        case SyntaxName::gas: return gas_profile;
        case SyntaxName::intel: return intel_profile;
    }
    return detail::classic_profile;
}

std::optional<SyntaxName> syntax_named(std::string_view name) {
    constexpr std::pair<std::string_view, SyntaxName> names[] = {
        {"classic", SyntaxName::classic}, {"pasmo", SyntaxName::pasmo},
        {"z80asm", SyntaxName::z80asm},   {"sdas", SyntaxName::sdas},
        {"gas", SyntaxName::gas},         {"intel", SyntaxName::intel},
    };
    for (const auto& [text, value] : names) {
        if (text == name) return value;
    }
    return std::nullopt;
}

}  // namespace kiro
