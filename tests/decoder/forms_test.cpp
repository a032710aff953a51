// SPDX-License-Identifier: MIT
// The forms that the description gives each encoding, the profiles that take them, and the
// C face of both forms and roles.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kiro/format.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

// Pins which forms the decoder attaches to an encoding and what other code does with them. A table
// fixes the forms of chosen encodings, and a sweep then ties those forms to the documented flag
// over all opcode pages. The formatter tests decode through one helper and change a syntax
// profile's accepted forms to see a spelling appear or be refused. The last test reads forms and
// operand roles through the C function, including its failure results. The tests share only
// constants and that helper, so they can run in any order.
constexpr auto documented = InstructionSet::documented;
constexpr auto undocumented = InstructionSet::undocumented;

TEST(Forms, EachEncodingSaysWhatItIs) {
    const struct {
        std::vector<std::uint8_t> bytes;
        // The set is part of the case, because the same bytes can answer differently. ED 4C is a
        // mirror in the undocumented set but has no form in the documented one, where it decodes
        // to no instruction.
        InstructionSet set;
        // Forms are bits that can be combined, and the row states the exact set. DD CB 05 30 must
        // give both sll and copy, so a decoder that reports just one of them fails.
        Form forms;
    } cases[] = {
        {{0xED, 0x63, 0x34, 0x12}, documented, Form::alias},  // LD (1234),HL
        {{0xED, 0x6B, 0x34, 0x12}, undocumented, Form::alias},
        {{0xED, 0x73, 0x34, 0x12}, undocumented, Form::none},  // LD (1234),SP has no other
        {{0x22, 0x34, 0x12}, undocumented, Form::none},
        {{0xED, 0x4C}, undocumented, Form::mirror},  // NEG
        {{0xED, 0x4C}, documented, Form::none},      // no instruction there
        {{0xED, 0x44}, undocumented, Form::none},
        {{0xED, 0x55}, undocumented, Form::mirror},  // RETN
        {{0xED, 0x4D}, undocumented, Form::none},    // RETI itself
        {{0xED, 0x5D}, undocumented, Form::mirror},
        {{0xED, 0x4E}, undocumented, Form::mirror},  // IM 0
        {{0xED, 0x56}, undocumented, Form::none},
        {{0xDD, 0xCB, 0x05, 0x40}, undocumented, Form::mirror},  // BIT 0,(IX+05)
        {{0xDD, 0xCB, 0x05, 0x46}, undocumented, Form::none},
        {{0xDD, 0xCB, 0x05, 0x00}, undocumented, Form::copy},  // RLC (IX+05),B
        {{0xFD, 0xCB, 0x05, 0xC7}, undocumented, Form::copy},  // SET 0,(IY+05),A
        {{0xDD, 0xCB, 0x05, 0x36}, undocumented, Form::sll},
        {{0xDD, 0xCB, 0x05, 0x30}, undocumented, Form::sll | Form::copy},
        {{0xCB, 0x37}, undocumented, Form::sll},
        {{0xCB, 0x37}, documented, Form::none},
        {{0xED, 0x70}, undocumented, Form::in_f},
        {{0xED, 0x71}, undocumented, Form::out_c_zero},
        {{0xDD, 0x00}, documented, Form::lone_prefix},
        {{0xFD, 0xC9}, undocumented, Form::lone_prefix},
        {{0xDD, 0x26, 0x01}, undocumented, Form::index_half},  // LD IXH,01
        {{0xFD, 0x45}, undocumented, Form::index_half},        // LD B,IYL
        {{0xDD, 0x67}, undocumented, Form::index_half},        // LD IXH,A
        {{0xDD, 0x6C}, undocumented, Form::index_half},        // LD IXL,IXH
        {{0xDD, 0x7C}, undocumented, Form::index_half | Form::index_half_beyond_load},  // LD A,IXH
        {{0xFD, 0x84}, undocumented, Form::index_half | Form::index_half_beyond_load},  // ADD A,IYH
        {{0xDD, 0x2C}, undocumented, Form::index_half | Form::index_half_beyond_load},  // INC IXL
        {{0xDD, 0x7E, 0x05}, undocumented, Form::none},  // LD A,(IX+05)
    };
    for (const auto& c : cases) {
        const Instruction instruction = decode(c.bytes, 0, c.set);
        // The message reads bytes[1] unconditionally, so a row needs at least two bytes. The int
        // braces print the bytes as numbers instead of characters.
        EXPECT_EQ(static_cast<int>(instruction.forms), static_cast<int>(c.forms))
            << instruction.text.view() << " " << int{c.bytes[0]} << " " << int{c.bytes[1]};
    }
}

// Every encoding of every page: an instruction is documented exactly when it has no form but
// the alias; an unknown encoding has none but the lone prefix.
TEST(Forms, OnlyTheUndocumentedHaveForms) {
    for (const InstructionSet set : {documented, undocumented}) {
        for (int op = 0; op < 256; ++op) {
            for (int b = 0; b < 256; ++b) {
                const auto o = static_cast<std::uint8_t>(op), v = static_cast<std::uint8_t>(b);
                // Four bytes are enough for the longest instruction. In code the varying byte is
                // the second one, which reaches the CB, ED, DD and FD pages. In bits it is the
                // fourth, where DD CB d and FD CB d keep their opcode.
                const std::array<std::uint8_t, 4> code{o, v, 0x05, v}, bits{o, 0xCB, 0x05, v};
                for (const auto* bytes : {&code, &bits}) {
                    // Behind any other first byte, CB is not followed by a displacement and a late
                    // opcode, and code already covers that pair when b is CB.
                    if (bytes == &bits && op != 0xDD && op != 0xFD) continue;
                    const Instruction instruction = decode(*bytes, 0, set);
                    // Alias and lone_prefix are masked out because neither makes a known
                    // instruction undocumented. ED 63 carries alias and still counts as
                    // documented, while DD 7C keeps its index_half bits and does not.
                    const Form own = instruction.forms & ~(Form::alias | Form::lone_prefix);
                    SCOPED_TRACE(std::string(instruction.text.view()));
                    if (instruction.mnemonic == Mnemonic::unknown) {
                        EXPECT_EQ(own, Form::none);
                        EXPECT_FALSE(has(instruction.forms, Form::alias));
                    } else {
                        // The equality works both ways: a documented instruction with a form left
                        // fails, and so does an undocumented one without any.
                        EXPECT_EQ(instruction.documented, own == Form::none);
                        EXPECT_FALSE(has(instruction.forms, Form::lone_prefix));
                    }
                }
            }
        }
    }
}

std::string formatted(std::vector<std::uint8_t> bytes, const Syntax& syntax) {
    char text[32];
    // Decoding uses the undocumented set so that the instruction reaches the formatter with its
    // forms intact. Whether it is spelled then depends on the syntax passed in.
    const int length = format(decode(bytes, 0, undocumented), syntax, text);
    // A negative length means the syntax has no spelling, and the tests see it as a dash.
    return length < 0 ? "-" : std::string(text, static_cast<std::size_t>(length));
}

// A profile is the forms it takes: a caller's profile takes more or fewer than the named one.
TEST(Forms, AProfileTakesTheFormsItNames) {
    // This is a copy, so the edits to its forms below leave the library's own profile unchanged
    // for other tests.
    Syntax pasmo = syntax_profile(SyntaxName::pasmo);
    EXPECT_EQ(formatted({0xDD, 0xCB, 0x05, 0x00}, pasmo), "-");
    EXPECT_EQ(formatted({0xED, 0x4C}, pasmo), "-");
    EXPECT_EQ(formatted({0xED, 0x63, 0x34, 0x12}, pasmo), "-");
    EXPECT_EQ(formatted({0xED, 0x71}, pasmo), "-");
    // The same four encodings that were refused above must now be spelled, with nothing but these
    // bits changed.
    pasmo.forms = pasmo.forms | Form::copy | Form::mirror | Form::alias | Form::out_c_zero;
    EXPECT_EQ(formatted({0xDD, 0xCB, 0x05, 0x00}, pasmo), "RLC (IX+05h),B");
    EXPECT_EQ(formatted({0xED, 0x4C}, pasmo), "NEG");
    EXPECT_EQ(formatted({0xED, 0x63, 0x34, 0x12}, pasmo), "LD (1234h),HL");
    EXPECT_EQ(formatted({0xED, 0x71}, pasmo), "OUT (C),0");
    // This replaces the whole set instead of adding to it. An instruction is spelled only if the
    // profile takes every one of its forms: LD IXH,01h needs index_half alone and passes, but DD
    // 7C also needs index_half_beyond_load and is refused.
    pasmo.forms = Form::index_half;
    EXPECT_EQ(formatted({0xDD, 0x26, 0x01}, pasmo), "LD IXH,01h");
    EXPECT_EQ(formatted({0xDD, 0x7C}, pasmo), "-");
    EXPECT_EQ(formatted({0xCB, 0x37}, pasmo), "-");

    const Syntax& z80asm = syntax_profile(SyntaxName::z80asm);
    EXPECT_EQ(formatted({0xDD, 0x67}, z80asm), "ld ixh,a");
    EXPECT_EQ(formatted({0xDD, 0x7C}, z80asm), "-");
    EXPECT_EQ(formatted({0xED, 0x70}, z80asm), "in f,(c)");
    const Syntax& classic = syntax_profile(SyntaxName::classic);
    // The classic profile takes a lone prefix and writes question marks for it, where gas refuses
    // the same bytes.
    EXPECT_EQ(formatted({0xDD, 0x00}, classic), " ????  ????");
    EXPECT_EQ(formatted({0xDD, 0x00}, syntax_profile(SyntaxName::gas)), "-");
}

TEST(Forms, TheCFaceGivesFormsAndRoles) {
    const struct {
        std::vector<std::uint8_t> bytes;
        int set;
        // Roles follow operand order, so CALL NZ,nn has none for the condition and a branch target
        // second. Slots that a row leaves out are zero-initialized.
        kiro_forms out;
    } cases[] = {
        {{0xC3, 0x34, 0x12}, KIRO_SET_DOCUMENTED, {0, {KIRO_ROLE_BRANCH_TARGET}}},
        {{0x21, 0x34, 0x12}, KIRO_SET_DOCUMENTED, {0, {KIRO_ROLE_VALUE, KIRO_ROLE_VALUE}}},
        {{0xDD, 0xE9}, KIRO_SET_DOCUMENTED, {0, {KIRO_ROLE_BRANCH_TARGET}}},  // JP (IX)
        {{0x7E}, KIRO_SET_DOCUMENTED, {0, {KIRO_ROLE_VALUE, KIRO_ROLE_DATA_ADDRESS}}},
        {{0xDB, 0xFE}, KIRO_SET_DOCUMENTED, {0, {KIRO_ROLE_VALUE, KIRO_ROLE_PORT}}},
        {{0xC4, 0x00, 0x80}, KIRO_SET_DOCUMENTED, {0, {KIRO_ROLE_NONE, KIRO_ROLE_BRANCH_TARGET}}},
        {{0xED, 0x71},
         KIRO_SET_UNDOCUMENTED,
         {KIRO_FORM_OUT_C_ZERO, {KIRO_ROLE_PORT, KIRO_ROLE_VALUE}}},
        {{0xED, 0x63, 0x00, 0x80},
         KIRO_SET_DOCUMENTED,
         {KIRO_FORM_ALIAS, {KIRO_ROLE_DATA_ADDRESS, KIRO_ROLE_VALUE}}},
    };
    for (const auto& c : cases) {
        kiro_forms out;
        EXPECT_EQ(kiro_instruction_forms(c.bytes.data(), c.bytes.size(), 0, c.set, &out),
                  c.bytes.size());
        EXPECT_EQ(out.forms, c.out.forms) << int{c.bytes[0]};
        // All three slots are compared, so those beyond the last operand must be written as zero
        // too, since out starts uninitialized.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(out.roles[k], c.out.roles[k]) << int{c.bytes[0]};
    }
    // A JP without its high address byte is incomplete, so the call must return 0.
    const std::uint8_t cut[] = {0xC3, 0x34};
    // The struct starts with non-zero values so that the zeros checked below prove that a failed
    // call clears it.
    kiro_forms out{KIRO_FORM_SLL, {1, 1, 1}};
    EXPECT_EQ(kiro_instruction_forms(cut, 2, 0, KIRO_SET_DOCUMENTED, &out), 0u);
    EXPECT_EQ(out.forms, 0);
    EXPECT_EQ(out.roles[0], 0);
    EXPECT_EQ(kiro_instruction_forms(nullptr, 2, 0, KIRO_SET_DOCUMENTED, &out), 0u);
    EXPECT_EQ(kiro_instruction_forms(cut, 2, 0, KIRO_SET_DOCUMENTED, nullptr), 0u);
}

}  // namespace
}  // namespace kiro
