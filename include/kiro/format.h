// SPDX-License-Identifier: MIT
// The formatter: a decoded instruction as source text in one assembler's syntax. Kept apart
// from decoding; pure, and never allocates: it writes into the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "kiro/api.h"
#include "kiro/decoder.h"

namespace kiro {

// The named profiles; the values are those of enum kiro_syntax.
enum class SyntaxName : std::uint8_t { classic, pasmo, z80asm, sdas, gas, intel };

enum class LetterCase : std::uint8_t { upper, lower };

enum class NumberStyle : std::uint8_t {
    bare,              // 1F: the classic text
    dollar,            // $1F
    suffix_h,          // 1Fh, 0FFh: a leading 0 where the first digit is a letter
    prefix_0x,         // 0x1F
    hash_0x,           // #0x1F for an immediate, 0x1F for an address
    ampersand,         // &1F
    suffix_capital_h,  // 1FH, 0FFH: Intel's
};

// Another assembler's mnemonics in place of Zilog's, and how it writes their operands (the
// intel profile's); its contents are the library's own.
struct MnemonicTable;

// What an assembler's source looks like. The profiles below are values of it; a caller may
// make its own from one of them.
struct Syntax {
    SyntaxName name = SyntaxName::pasmo;
    LetterCase letter_case = LetterCase::upper;
    NumberStyle numbers = NumberStyle::suffix_h;
    bool classic_layout = false;           // a leading blank, the mnemonic (and NOP) padded to six
    bool index_after = false;              // 5(ix) in place of (ix+5)
    bool signed_displacement = true;       // (ix-01h); false: the byte unsigned, (IX+FF)
    bool relative_to_instruction = false;  // a branch without a label as .+n (binutils' as)
    bool relative_as_distance = false;     // a branch as its distance d+2 in four digits
    bool names_addresses = true;           // an address as its label where the lookup has one
    // The forms its assembler takes (kiro/decoder.h); an instruction with any other is not
    // expressible. Form::alias, Form::mirror and Form::lone_prefix: the encodings that the
    // assemblers write otherwise, spelled as the CPU reads them (a lone prefix as `unknown`).
    Form forms = Form::every & ~(Form::alias | Form::mirror | Form::lone_prefix | Form::intel_only);
    // The CPUs its assembler takes (cpu_bit): the 8080's and 8085's code is Z80 code but RIM
    // and SIM (Form::intel_only).
    std::uint8_t cpus = cpu_bit(Cpu::z80) | cpu_bit(Cpu::i8080) | cpu_bit(Cpu::i8085);
    std::string_view unknown = "";  // the text of an encoding the set does not decode
    // The spellings of undocumented names, used where forms takes Form::sll and
    // Form::index_half.
    std::string_view sll = "SLL";
    std::string_view mirror = "MIRROR";  // the Z80N's MIRROR (of A): "MIRROR A" where A is written
    std::string_view index_halves[4] = {"IXH", "IXL", "IYH", "IYL"};  // by Register::ixh on
    // Directives and the shape of a line.
    std::string_view byte_directive = "DEFB";
    std::string_view word_directive = "DEFW";
    std::string_view text_directive = "DEFM";  // "" where there is none
    std::string_view origin_directive = "ORG";
    std::string_view equate = "EQU";  // "name EQU value", or "=" for "name = value"
    std::string_view comment = ";";
    std::string_view label_suffix = ":";
    // The mnemonics and operands as another assembler writes them; nullptr for Zilog's. An
    // instruction that the table has no spelling for is not expressible.
    const MnemonicTable* mnemonics = nullptr;
};

KIRO_API const Syntax& syntax_profile(SyntaxName name);

// Whether the syntax's assembler takes the CPU's instructions.
constexpr bool spells(const Syntax& syntax, Cpu cpu) { return (syntax.cpus & cpu_bit(cpu)) != 0; }

// The profile of a name as the program's --syntax takes it: "classic", "pasmo", "z80asm",
// "sdas", "gas", "intel".
KIRO_API std::optional<SyntaxName> syntax_named(std::string_view name);

// A name for an address: `name` empty for none; `offset` > 0 when the address lies inside
// the instruction or data item that the name labels (written name+offset).
struct Label {
    std::string_view name;
    std::uint16_t offset = 0;
};

// An optional lookup that turns a branch target or a 16-bit operand into a label.
struct Labels {
    Label (*lookup)(const void* context, std::uint16_t address) = nullptr;
    const void* context = nullptr;
};

inline constexpr int format_not_expressible = -1;  // the syntax has no spelling for it
inline constexpr int format_buffer_too_small = -2;

// The instruction as text in syntax, into buffer (no NUL): gives the text's length, or one
// of the two codes above. An instruction of length 0 gives 0. The classic profile gives
// exactly instruction.text; the others the mnemonic and operands with no leading blank,
// padding or trailing blank. An instruction of a CPU that the syntax does not spell
// (instruction.cpu, Syntax::cpus) is not expressible, as a form it lacks is.
KIRO_API int format(const Instruction& instruction, const Syntax& syntax, std::span<char> buffer,
                    Labels labels = {});

// A number in the syntax's style with at least `digits` hex digits (2 or 4, never more than 4);
// `immediate` chooses #0x over 0x where the style tells them apart. Gives the length, or
// format_buffer_too_small.
KIRO_API int format_number(std::uint16_t value, int digits, bool immediate, const Syntax& syntax,
                           std::span<char> buffer);

}  // namespace kiro
