// SPDX-License-Identifier: MIT
// The formatter: exact texts per syntax, labels, the caller's buffer, and the C forms.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/page_cases.h"
#include "kiro/format.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

// Holds the formatter to exact texts: a table gives one encoding in five syntaxes, and further
// tests cover labels, full buffers, number styles and changed profiles. The C++ tests decode an
// instruction first and format the result, mostly through formatted, which turns the result codes
// into words so that a refusal compares like a text. The C functions decode and format in one call
// and add a terminating NUL, which the C++ format does not write. Labels come from a callback that
// is handed the caller's context pointer, and an empty answer leaves the number in place.
constexpr const char* none = nullptr;  // not expressible in the syntax

struct FormatCase {
    std::vector<std::uint8_t> bytes;
    // Matters for the relative branches, whose target pasmo, z80asm and sdas write as an absolute
    // address; the classic text and that of gas do not depend on it.
    std::uint16_t address;
    InstructionSet set;
    const char* classic;
    const char* pasmo;
    const char* z80asm;
    const char* sdas;
    const char* gas;
};

constexpr auto documented = InstructionSet::documented;
constexpr auto undocumented = InstructionSet::undocumented;

// DJNZ FA at 0106 shows the three ways to write a branch. The classic text adds 2 to the signed
// displacement and ignores the address: -6 + 2 = -4, so FFFC. Three assemblers get the target,
// 0106 - 4 = 0102, and gas gets the distance from the instruction, .-0x04.
const FormatCase format_cases[] = {
    // Numbers in each style; a leading 0 where the first digit is a letter.
    {{0x3E, 0x01}, 0, documented, " LD    A,01", "LD A,01h", "ld a,$01", "ld a,#0x01", "ld a,0x01"},
    {{0x3E, 0xFF},
     0,
     documented,
     " LD    A,FF",
     "LD A,0FFh",
     "ld a,$ff",
     "ld a,#0xff",
     "ld a,0xff"},
    {{0x21, 0x34, 0xA2},
     0,
     documented,
     " LD    HL,A234",
     "LD HL,0A234h",
     "ld hl,$a234",
     "ld hl,#0xa234",
     "ld hl,0xa234"},
    // An address takes no # in sdas: JP's target, (nn), a port, RST.
    {{0xC3, 0x34, 0x12},
     0,
     documented,
     " JP    1234",
     "JP 1234h",
     "jp $1234",
     "jp 0x1234",
     "jp 0x1234"},
    {{0x2A, 0x34, 0x12},
     0,
     documented,
     " LD    HL,(1234)",
     "LD HL,(1234h)",
     "ld hl,($1234)",
     "ld hl,(0x1234)",
     "ld hl,(0x1234)"},
    {{0xDB, 0xFE},
     0,
     documented,
     " IN    A,(FE)",
     "IN A,(0FEh)",
     "in a,($fe)",
     "in a,(0xfe)",
     "in a,(0xfe)"},
    {{0xFF}, 0, documented, " RST   38", "RST 38h", "rst $38", "rst 0x38", "rst 0x38"},
    {{0xED, 0x5E}, 0, documented, " IM    2", "IM 2", "im 2", "im 2", "im 2"},
    {{0x08}, 0, documented, " EX    AF,AF'", "EX AF,AF'", "ex af,af'", "ex af,af'", "ex af,af'"},
    {{0xDD, 0xE9}, 0, documented, " JP    (IX)", "JP (IX)", "jp (ix)", "jp (ix)", "jp (ix)"},
    // Signed displacements, sdas's d(ix); the order of the operands kept.
    {{0xDD, 0x36, 0xFE, 0x80},
     0,
     documented,
     " LD    (IX+FE),80",
     "LD (IX-02h),80h",
     "ld (ix-$02),$80",
     "ld -0x02(ix),#0x80",
     "ld (ix-0x02),0x80"},
    {{0xFD, 0x7E, 0x80},
     0,
     documented,
     " LD    A,(IY+80)",
     "LD A,(IY-80h)",
     "ld a,(iy-$80)",
     "ld a,-0x80(iy)",
     "ld a,(iy-0x80)"},
    {{0xFD, 0xCB, 0x7F, 0xFE},
     0,
     documented,
     " SET   7,(IY+7F)",
     "SET 7,(IY+7Fh)",
     "set 7,(iy+$7f)",
     "set 7,0x7f(iy)",
     "set 7,(iy+0x7f)"},
    // A relative branch as its target, never as displacement plus 2; gas relative to itself.
    {{0x18, 0x34},
     0x0000,
     documented,
     " JR    0036",
     "JR 0036h",
     "jr $0036",
     "jr 0x0036",
     "jr .+0x36"},
    {{0x10, 0xFA},
     0x0106,
     documented,
     " DJNZ  FFFC",
     "DJNZ 0102h",
     "djnz $0102",
     "djnz 0x0102",
     "djnz .-0x04"},
    {{0x38, 0x80},
     0x8000,
     documented,
     " JR    C,FF82",
     "JR C,7F82h",
     "jr c,$7f82",
     "jr c,0x7f82",
     "jr c,.-0x7e"},
    // The undocumented forms, as each assembler spells them or not at all.
    {{0xCB, 0x30}, 0, undocumented, " SLL   B", "SLL B", "sli b", none, "sll b"},
    {{0xDD, 0x24}, 0, undocumented, " INC   IXH", "INC IXH", none, none, "inc ixh"},
    {{0xFD, 0x7D}, 0, undocumented, " LD    A,IYL", "LD A,IYL", none, none, "ld a,iyl"},
    {{0xFD, 0x65},
     0,
     undocumented,
     " LD    IYH,IYL",
     "LD IYH,IYL",
     "ld iyh,iyl",
     none,
     "ld iyh,iyl"},
    {{0xDD, 0x84}, 0, undocumented, " ADD   A,IXH", "ADD A,IXH", none, none, "add a,ixh"},
    {{0xED, 0x70}, 0, undocumented, " IN    F,(C)", none, "in f,(c)", none, "in f,(c)"},
    {{0xED, 0x71}, 0, undocumented, " OUT   (C),0", none, "out (c),0", none, "out (c),0"},
    {{0xDD, 0xCB, 0xFE, 0x00},
     0,
     undocumented,
     " RLC   (IX+FE),B",
     none,
     none,
     none,
     "rlc (ix-0x02),b"},
    {{0xFD, 0xCB, 0x05, 0x87},
     0,
     undocumented,
     " RES   0,(IY+05),A",
     none,
     none,
     none,
     "res 0,(iy+0x05),a"},
    // Encodings that the assemblers write otherwise: the classic text only.
    {{0xED, 0x63, 0x34, 0x12}, 0, documented, " LD    (1234),HL", none, none, none, none},
    {{0xED, 0x6B, 0x34, 0x12}, 0, documented, " LD    HL,(1234)", none, none, none, none},
    {{0xED, 0x4C}, 0, undocumented, " NEG", none, none, none, none},
    {{0xED, 0x6E}, 0, undocumented, " IM    0", none, none, none, none},
    {{0xDD, 0xCB, 0x05, 0x41}, 0, undocumented, " BIT   0,(IX+05)", none, none, none, none},
    {{0xED, 0x00}, 0, documented, " ????  ????", none, none, none, none},
    {{0xDD, 0x24}, 0, documented, " ????  ????", none, none, none, none},
};

// The string is built from pointer and length because the buffer holds no terminator. The two
// failures get words in parentheses of their own, so a mismatch says which of them happened.
std::string formatted(const Instruction& instruction, const Syntax& syntax, Labels labels = {}) {
    char text[64];
    const int length = format(instruction, syntax, text, labels);
    if (length == format_not_expressible) return "(not expressible)";
    if (length < 0) return "(buffer too small)";
    return {text, static_cast<std::size_t>(length)};
}

TEST(Format, EveryProfileWritesItsAssemblersText) {
    for (const FormatCase& c : format_cases) {
        const Instruction instruction = decode(c.bytes, c.address, c.set);
        SCOPED_TRACE(instruction.text.view());
        ASSERT_EQ(instruction.length, c.bytes.size());
        const std::pair<SyntaxName, const char*> expected[] = {
            {SyntaxName::classic, c.classic}, {SyntaxName::pasmo, c.pasmo},
            {SyntaxName::z80asm, c.z80asm},   {SyntaxName::sdas, c.sdas},
            {SyntaxName::gas, c.gas},
        };
        for (const auto& [name, text] : expected) {
            EXPECT_EQ(formatted(instruction, syntax_profile(name)),
                      text == none ? "(not expressible)" : text)
                << "syntax " << static_cast<int>(name);
        }
    }
}

// The classic profile is data like the others: a copy set to lower case writes the same
// text in small letters, and it is written the same wherever the instruction stands.
TEST(Format, ClassicIsTheTextOfEveryCase) {
    Syntax lower = syntax_profile(SyntaxName::classic);
    lower.letter_case = LetterCase::lower;
    for (const std::string set : {"", "_undocumented"}) {
        // The same suffix picks the case files and the set, so the texts and the decoder speak of
        // the same forms.
        const InstructionSet instruction_set = set.empty() ? documented : undocumented;
        for (const PageCase& c : every_page_case(set)) {
            SCOPED_TRACE(c.line);
            std::string small = c.text;
            for (char& ch : small) ch = static_cast<char>(std::tolower(ch));
            // The classic text must not depend on where the instruction stands; from FFFE the byte
            // after a two-byte branch is already at 0000.
            for (const std::uint16_t address : {0x0000, 0xFFFE}) {
                // All four bytes: DD 26 is three bytes long, where the case writes two.
                const Instruction instruction = decode(c.bytes, address, instruction_set);
                EXPECT_EQ(formatted(instruction, syntax_profile(SyntaxName::classic)), c.text);
                EXPECT_EQ(formatted(instruction, lower), small);
            }
        }
    }
}

// An entry of a table that ends with an empty name. Several addresses may share a name with
// different offsets, as 1234 and 1236 do with table.
struct Names {
    std::uint16_t address;
    Label label;
};

// Walks the table behind the context pointer until the first empty name. The loop has no other
// bound, so a table without that last entry would be read past its end. The empty label returned
// when nothing matches means no name, and the formatter writes the number.
Label look_up(const void* context, std::uint16_t address) {
    for (const Names* names = static_cast<const Names*>(context); !names->label.name.empty();
         ++names) {
        if (names->address == address) return names->label;
    }
    return {};
}

TEST(Format, LabelsNameTargetsAndAddressesWithTheirOffset) {
    // Address 1236 has no name of its own: its label is table with offset 2, and comes out as
    // table+2. The table has to outlive the Labels object, which is given only a pointer to it.
    const Names names[] = {
        {0x1234, {"table"}},
        {0x1236, {"table", 2}},
        {0x0036, {"loop"}},
        {0, {}},
    };
    const Labels labels{look_up, names};
    // These are decoded at address 0, so JR 34 goes to 0 + 2 + 34 = 0036, where loop is. The
    // classic profile keeps the number though 1234 has a name.
    const struct {
        std::vector<std::uint8_t> bytes;
        SyntaxName syntax;
        const char* text;
    } cases[] = {
        {{0x21, 0x34, 0x12}, SyntaxName::pasmo, "LD HL,table"},
        {{0x21, 0x34, 0x12}, SyntaxName::sdas, "ld hl,#table"},
        {{0x2A, 0x36, 0x12}, SyntaxName::sdas, "ld hl,(table+2)"},
        {{0xCD, 0x36, 0x12}, SyntaxName::z80asm, "call table+2"},
        {{0xC3, 0x34, 0x12}, SyntaxName::sdas, "jp table"},
        {{0x18, 0x34}, SyntaxName::gas, "jr loop"},
        {{0x20, 0x34}, SyntaxName::pasmo, "JR NZ,loop"},
        {{0x21, 0x35, 0x12}, SyntaxName::pasmo, "LD HL,1235h"},  // no name there
        {{0x3E, 0x36}, SyntaxName::pasmo, "LD A,36h"},           // 8 bits: never a name
        {{0xC3, 0x34, 0x12}, SyntaxName::classic, " JP    1234"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatted(decode(c.bytes, 0), syntax_profile(c.syntax), labels), c.text);
    }
}

TEST(Format, NeverWritesPastTheBuffer) {
    const std::uint8_t code[] = {0xDD, 0x36, 0xFE, 0x80};
    const Instruction instruction = decode(code, 0);
    const std::string text = "LD (IX-02h),80h";
    // Tries each size from 0 to the exact 15 characters. Only the last succeeds, and it does so
    // with no room for a NUL.
    for (std::size_t size = 0; size <= text.size(); ++size) {
        std::string buffer(text.size() + 1, '#');
        const int length = format(instruction, syntax_profile(SyntaxName::pasmo),
                                  std::span<char>(buffer.data(), size));
        EXPECT_EQ(length, size == text.size() ? static_cast<int>(size) : format_buffer_too_small);
        EXPECT_EQ(buffer.substr(size), std::string(buffer.size() - size, '#')) << size;
    }
    const std::uint8_t cut[] = {0xDD, 0x36, 0xFE};
    // An instruction cut short has length 0 and formats to nothing, so even an empty buffer is not
    // too small for it.
    EXPECT_EQ(format(decode(cut, 0), syntax_profile(SyntaxName::pasmo), {}), 0);
}

TEST(Format, NumbersInEveryStyle) {
    const struct {
        NumberStyle style;
        LetterCase letter_case;
        std::uint16_t value;
        // A minimum width, at most four: 1234 asked for with 2 digits stays whole, and 1F asked
        // for with 40 becomes 001f.
        int digits;
        // Tells an immediate from an address: hash_0x puts # before the first and not before the
        // second.
        bool immediate;
        const char* text;
    } cases[] = {
        {NumberStyle::bare, LetterCase::upper, 0x1F, 2, true, "1F"},
        {NumberStyle::dollar, LetterCase::upper, 0x1F, 2, true, "$1F"},
        {NumberStyle::suffix_h, LetterCase::upper, 0x1F, 2, true, "1Fh"},
        {NumberStyle::suffix_h, LetterCase::upper, 0xF1, 2, true, "0F1h"},
        {NumberStyle::suffix_h, LetterCase::lower, 0xBEEF, 4, false, "0beefh"},
        {NumberStyle::prefix_0x, LetterCase::upper, 0x1F, 4, true, "0x001F"},
        {NumberStyle::hash_0x, LetterCase::lower, 0x1F, 2, true, "#0x1f"},
        {NumberStyle::hash_0x, LetterCase::lower, 0x1F, 2, false, "0x1f"},
        {NumberStyle::ampersand, LetterCase::upper, 0x1F, 2, true, "&1F"},
        {NumberStyle::dollar, LetterCase::upper, 0x1234, 2, true, "$1234"},    // never cut
        {NumberStyle::hash_0x, LetterCase::lower, 0x1F, 40, true, "#0x001f"},  // at most four
    };
    for (const auto& c : cases) {
        Syntax syntax;
        syntax.numbers = c.style;
        syntax.letter_case = c.letter_case;
        char text[8];
        const int length = format_number(c.value, c.digits, c.immediate, syntax, text);
        ASSERT_GT(length, 0) << c.text;
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), c.text);
    }
    Syntax syntax;
    // FF in the default style needs more than three characters, so the call must refuse and not
    // cut the number.
    char small[3];
    EXPECT_EQ(format_number(0xFF, 2, true, syntax, small), format_buffer_too_small);
}

TEST(Format, ProfilesByName) {
    for (const SyntaxName name : {SyntaxName::classic, SyntaxName::pasmo, SyntaxName::z80asm,
                                  SyntaxName::sdas, SyntaxName::gas}) {
        EXPECT_EQ(syntax_profile(name).name, name);
    }
    EXPECT_EQ(syntax_named("sdas"), SyntaxName::sdas);
    EXPECT_EQ(syntax_named("classic"), SyntaxName::classic);
    // The lookup is exact: a capital letter or an empty string finds nothing, and there is no
    // fallback profile.
    EXPECT_EQ(syntax_named("Pasmo"), std::nullopt);
    EXPECT_EQ(syntax_named(""), std::nullopt);
}

TEST(Format, AProfileMadeOverByTheCaller) {
    Syntax syntax = syntax_profile(SyntaxName::pasmo);
    // The classic layout starts with a space and pads the mnemonic so that operands begin at the
    // eighth character: LD gets four spaces, SL1 three. RET has no operands and gets no padding.
    syntax.classic_layout = true;
    syntax.numbers = NumberStyle::ampersand;
    syntax.sll = "SL1";
    // Each index half is spelled from its own entry, IY's never made from IX's.
    syntax.index_halves[0] = "HX";
    // Entries 0 and 3 are IXH and IYL. The FD 26 load uses IYH, whose entry was not changed, and
    // must keep its usual name.
    syntax.index_halves[3] = "YL";
    const std::uint8_t loads[][3] = {{0xDD, 0x26, 0x1F}, {0xFD, 0x26, 0x1F}, {0xFD, 0x2E, 0x1F}};
    EXPECT_EQ(formatted(decode(loads[0], 0, undocumented), syntax), " LD    HX,&1F");
    EXPECT_EQ(formatted(decode(loads[1], 0, undocumented), syntax), " LD    IYH,&1F");
    EXPECT_EQ(formatted(decode(loads[2], 0, undocumented), syntax), " LD    YL,&1F");
    const std::uint8_t shift[] = {0xCB, 0x37};
    EXPECT_EQ(formatted(decode(shift, 0, undocumented), syntax), " SL1   A");
    const std::uint8_t ret[] = {0xC9};
    EXPECT_EQ(formatted(decode(ret, 0), syntax), " RET");
}

TEST(FormatC, WritesTheTextAndItsNul) {
    const std::uint8_t code[] = {0x10, 0xFA};
    char buffer[32];
    EXPECT_EQ(kiro_format(code, 2, 0x0106, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_SDAS, buffer, 32), 11);
    EXPECT_STREQ(buffer, "djnz 0x0102");
    EXPECT_EQ(kiro_format(code, 2, 0x0106, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_CLASSIC, buffer, 32),
              11);
    EXPECT_STREQ(buffer, " DJNZ  FFFC");
    // One byte of a two-byte instruction: 0 comes back and the buffer is emptied, so the text of
    // the call before does not linger.
    EXPECT_EQ(kiro_format(code, 1, 0x0106, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_GAS, buffer, 32), 0);
    EXPECT_STREQ(buffer, "");
    // Eleven characters and the NUL fit exactly into 12; with 11 the call below refuses.
    EXPECT_EQ(kiro_format(code, 2, 0x0106, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_GAS, buffer, 12), 11);
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(kiro_format(code, 2, 0x0106, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_GAS, buffer, 11),
              format_buffer_too_small);
    // Offered 11 bytes, the refusing call must not touch the twelfth.
    EXPECT_EQ(buffer[11], '#');
    // A number that names no profile is answered as not expressible, unlike an unknown set number,
    // which falls back to the documented set.
    EXPECT_EQ(kiro_format(code, 2, 0, KIRO_SET_DOCUMENTED, 5, buffer, 32), format_not_expressible);
    const std::uint8_t in_f[] = {0xED, 0x70};
    EXPECT_EQ(kiro_format(in_f, 2, 0, KIRO_SET_UNDOCUMENTED, KIRO_SYNTAX_PASMO, buffer, 32),
              format_not_expressible);
    EXPECT_EQ(kiro_format(in_f, 2, 0, KIRO_SET_UNDOCUMENTED, KIRO_SYNTAX_GAS, buffer, 32), 8);
    EXPECT_EQ(kiro_format(nullptr, 0, 0, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_GAS, buffer, 32), 0);
}

// The context is the label's own name, which covers the sixteen addresses from 0100 to 010F. The
// offset is written before the range is decided, so on a null answer it holds a value that must
// not be used.
const char* c_look_up(void* context, std::uint16_t address, std::uint16_t* offset) {
    *offset = static_cast<std::uint16_t>(address - 0x0100);
    return address >= 0x0100 && address < 0x0110 ? static_cast<const char*>(context) : nullptr;
}

TEST(FormatC, LabelsFromTheCallback) {
    const std::uint8_t jump[] = {0xC3, 0x03, 0x01};
    // An array and not a string literal, because the context parameter is a pointer to non-const.
    char start[] = "start";
    char buffer[32];
    EXPECT_EQ(kiro_format_labels(jump, 3, 0, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_PASMO, c_look_up,
                                 start, buffer, 32),
              10);
    EXPECT_STREQ(buffer, "JP start+3");
    const std::uint8_t far[] = {0xC3, 0x00, 0x02};
    kiro_format_labels(far, 3, 0, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_PASMO, c_look_up, start, buffer,
                       32);
    EXPECT_STREQ(buffer, "JP 0200h");
    // Without a callback the call behaves as if no address had a name.
    kiro_format_labels(far, 3, 0, KIRO_SET_DOCUMENTED, KIRO_SYNTAX_PASMO, nullptr, nullptr, buffer,
                       32);
    EXPECT_STREQ(buffer, "JP 0200h");
}

}  // namespace
}  // namespace kiro
