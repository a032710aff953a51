// SPDX-License-Identifier: MIT
// The decoded mnemonic and operands of every case in both sets, against what an independent
// reading of the case's classic text says they are.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "decoder/page_cases.h"
#include "kiro/decoder.h"

namespace kiro {
namespace {

// Rebuilds the operands of each case from its printed text and compares them with the structured
// ones that decode returns, so that text and operands cannot drift apart.
// expect_operands_as_text_shows decodes a case, cuts the text into a mnemonic and pieces between
// commas, and has read_operand turn each piece into an Operand. The same spelling can mean
// different things, so read_operand depends on the mnemonic, the piece's position and the order of
// its checks.
bool is_hex(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Tries the enumerators from 1 up to iy by their printed names. A register added behind iy would
// not be found until the bound is moved.
std::optional<Register> register_named(const std::string& name) {
    for (int value = 1; value <= static_cast<int>(Register::iy); ++value) {
        if (name_of(static_cast<Register>(value)) == name) return static_cast<Register>(value);
    }
    return std::nullopt;
}

// Relies on the order of the enum: the 8-bit registers must stand before bc and the pairs from bc
// on.
bool is_pair(Register reg) { return reg >= Register::bc; }

// The operand that `piece`, the k-th of `count` behind `mnemonic`, shows at `address`.
Operand read_operand(const std::string& mnemonic, const std::string& piece, int k, int count,
                     std::uint16_t address) {
    const bool branches =
        mnemonic == "JP" || mnemonic == "JR" || mnemonic == "CALL" || mnemonic == "RET";
    for (int code = 0; code < 8; ++code) {
        // C is both a condition and a register. It is taken as a condition only before a further
        // operand, as in JP C,8000, or behind RET, where the condition is the sole operand.
        if (branches && (k < count - 1 || mnemonic == "RET") &&
            piece == name_of(static_cast<Condition>(code))) {
            return {.kind = OperandKind::condition,
                    .condition = static_cast<Condition>(code),
                    .role = OperandRole::none};
        }
    }
    // Must come before the general case for parentheses, which would find register C inside and
    // call it an indirect operand.
    if (piece == "(C)") return {.kind = OperandKind::port_c, .role = OperandRole::port};
    // Where JP and CALL go, and what the rest read or write.
    const OperandRole address_role = mnemonic == "JP" || mnemonic == "CALL"
                                         ? OperandRole::branch_target
                                         : OperandRole::data_address;
    if (piece.size() > 2 && piece.front() == '(' && piece.back() == ')') {
        const std::string inside = piece.substr(1, piece.size() - 2);
        // The text shows the displacement as a raw byte while the operand holds it signed: (IX+FF)
        // gives 255 from stoi and -1 after the cast.
        if (inside.size() == 5 && inside[2] == '+') {
            return {
                .kind = OperandKind::indexed,
                .reg = *register_named(inside.substr(0, 2)),
                .displacement = static_cast<std::int8_t>(std::stoi(inside.substr(3), nullptr, 16)),
                .role = OperandRole::data_address};
        }
        if (const auto reg = register_named(inside))
            return {.kind = OperandKind::indirect, .reg = *reg, .role = address_role};
        // The number of digits tells the two apart: (ABCD) is a memory address, (FE) a port.
        const auto value = static_cast<std::uint16_t>(std::stoi(inside, nullptr, 16));
        const bool memory = inside.size() == 4;
        return {.kind = memory ? OperandKind::memory : OperandKind::port,
                .value = value,
                .role = memory ? OperandRole::data_address : OperandRole::port};
    }
    // Names are tried before numbers, because A to E, BC, DE and AF would also parse as hex.
    if (const auto reg = register_named(piece)) {
        return {.kind = is_pair(*reg) ? OperandKind::register_pair : OperandKind::register8,
                .reg = *reg,
                .role = OperandRole::value};
    }
    const auto value = static_cast<std::uint16_t>(std::stoi(piece, nullptr, 16));
    // RST, the relative jumps and IM are settled by mnemonic before the piece's width is looked
    // at; otherwise IM 1 would pass for a bit number and RST 08 for an immediate byte.
    if (mnemonic == "RST") {
        return {.kind = OperandKind::restart, .value = value, .role = OperandRole::branch_target};
    }
    // The sum wraps at 16 bits: for 18 FD the text says FFFF, and 8000 + FFFF gives the target
    // 7FFF.
    if (mnemonic == "JR" || mnemonic == "DJNZ") {  // the text shows the distance
        return {.kind = OperandKind::relative,
                .value = static_cast<std::uint16_t>(address + value),
                .role = OperandRole::branch_target};
    }
    if (mnemonic == "IM") {
        return {.kind = OperandKind::interrupt_mode, .value = value, .role = OperandRole::value};
    }
    if (piece.size() == 1 && k == 0) {
        return {.kind = OperandKind::bit, .value = value, .role = OperandRole::value};
    }
    // stoi stops at the first character it cannot use, so trailing characters that are not hex
    // would go unnoticed without this check.
    EXPECT_TRUE(is_hex(piece)) << piece;
    const bool wide = piece.size() == 4;
    return {.kind = wide ? OperandKind::immediate16 : OperandKind::immediate8,
            .value = value,
            .role = wide && address_role == OperandRole::branch_target ? OperandRole::branch_target
                                                                       : OperandRole::value};
}

void expect_operands_as_text_shows(const PageCase& c, InstructionSet set) {
    SCOPED_TRACE(c.line);
    // An address other than zero makes a relative target differ from the distance in the text, so
    // a decoder that ignored the address would fail.
    constexpr std::uint16_t address = 0x8000;
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    const Instruction instruction = decode(bytes, address, set);
    const std::string text(instruction.text.view());
    if (text == detail::unknown_instruction) return;  // no operands: decode_test.cpp
    // The text starts with a space. Where no second space follows, as in " NEG", substr clamps the
    // huge count and takes the rest.
    const std::string mnemonic = text.substr(1, text.find(' ', 1) - 1);
    EXPECT_EQ(name_of(instruction.mnemonic), mnemonic);
    std::vector<std::string> pieces;
    // Operands start at column 7: " LD    B,(IY+80)" leaves "B,(IY+80)", which the loop splits
    // into B and (IY+80).
    if (text.size() > 7 && mnemonic != "NOP") {
        std::string rest = text.substr(7);
        for (std::size_t comma; (comma = rest.find(',')) != std::string::npos;) {
            pieces.push_back(rest.substr(0, comma));
            rest = rest.substr(comma + 1);
        }
        pieces.push_back(rest);
    }
    // Ends this case on a mismatch, before the loop compares operands by index; the caller goes on
    // with the next case.
    ASSERT_EQ(instruction.operand_count, pieces.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        SCOPED_TRACE(pieces[k]);
        EXPECT_EQ(instruction.operands[k], read_operand(mnemonic, pieces[k], static_cast<int>(k),
                                                        static_cast<int>(pieces.size()), address));
    }
    // Only an unconditional jump through a register, such as JP (IY), sets jump_register; JP 8000
    // and LD A,(HL) must leave it at none.
    const bool indirect_jump = mnemonic == "JP" && pieces.size() == 1 && pieces[0][0] == '(';
    EXPECT_EQ(instruction.jump_register,
              indirect_jump ? instruction.operands[0].reg : Register::none);
}

TEST(Operands, EveryCaseInBothSetsHasTheOperandsItsTextShows) {
    for (const PageCase& c : every_page_case())
        expect_operands_as_text_shows(c, InstructionSet::documented);
    for (const PageCase& c : every_page_case("_undocumented")) {
        expect_operands_as_text_shows(c, InstructionSet::undocumented);
    }
}

TEST(Operands, NamesAndTheirCForms) {
    EXPECT_EQ(name_of(Mnemonic::xor_), "XOR");
    EXPECT_EQ(name_of(Mnemonic::unknown), "");
    EXPECT_EQ(name_of(Register::af_shadow), "AF'");
    EXPECT_EQ(name_of(Condition::pe), "PE");
    // A value outside the enum must give an empty name.
    EXPECT_EQ(name_of(static_cast<Register>(200)), "");
}

}  // namespace
}  // namespace kiro
