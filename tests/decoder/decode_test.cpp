// SPDX-License-Identifier: MIT
// The structured decode and its C interface: flow, targets, T-states, unknown forms, cut-short
// buffers, the range over a buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/page_cases.h"
#include "kiro/decoder.h"
#include "kiro/kiro.h"

namespace kiro {
namespace {

// Runs the decoder over hand-written tables, the page case files, cut-short buffers and random
// bytes, and holds the batch and C forms to the answers of single decode calls. The walking tests
// keep one offset: the length returned is added to it, the next call starts there, and a length of
// 0 means that the remaining bytes hold no whole instruction. Where a test must show that a call
// wrote something, or left something alone, it fills the output with a known byte first.
struct FlowCase {
    std::vector<std::uint8_t> bytes;
    std::uint16_t address;
    Flow flow;
    bool conditional;
    // Empty where the bytes alone do not fix the destination: JP (HL) takes it from a register,
    // RET from the stack. Also empty for an instruction that does not branch, even one with an
    // address operand such as 22 34 12.
    std::optional<std::uint16_t> target;
    // Counts for the condition failing and holding: JR NZ is 7 when it falls through and 12 when
    // it jumps, LDIR 16 on its last pass and 21 when it repeats. An instruction with one timing
    // has the same number twice.
    int t_states, t_states_taken;
};

// A relative target is the address plus 2 plus the signed displacement, modulo 65536. DJNZ 80 at
// 0010 gives 18 - 128 = -110, which wraps to FF92; JR C 7F at FFF0 gives 10071, which wraps to
// 0071.
TEST(Decode, FlowTargetsAndCountsOfEachGroup) {
    const FlowCase cases[] = {
        {{0xC3, 0x34, 0x12}, 0x0100, Flow::jump, false, 0x1234, 10, 10},
        {{0xC2, 0x34, 0x12}, 0x0100, Flow::jump, true, 0x1234, 10, 10},  // JP NZ
        {{0x18, 0xFE}, 0x0100, Flow::jump, false, 0x0100, 12, 12},       // JR to itself
        {{0x20, 0x05}, 0x0100, Flow::jump, true, 0x0107, 7, 12},         // JR NZ
        {{0x10, 0x80}, 0x0010, Flow::jump, true, 0xFF92, 8, 13},         // DJNZ below 0000
        {{0x38, 0x7F}, 0xFFF0, Flow::jump, true, 0x0071, 7, 12},         // JR C above FFFF
        {{0xE9}, 0x0100, Flow::jump, false, std::nullopt, 4, 4},         // JP (HL)
        {{0xDD, 0xE9}, 0x0100, Flow::jump, false, std::nullopt, 8, 8},   // JP (IX)
        {{0xFD, 0xE9}, 0x0100, Flow::jump, false, std::nullopt, 8, 8},   // JP (IY)
        {{0xCD, 0x00, 0x80}, 0x0100, Flow::call, false, 0x8000, 17, 17},
        {{0xDC, 0x00, 0x80}, 0x0100, Flow::call, true, 0x8000, 10, 17},  // CALL C
        {{0xC9}, 0x0100, Flow::return_, false, std::nullopt, 10, 10},
        {{0xC0}, 0x0100, Flow::return_, true, std::nullopt, 5, 11},          // RET NZ
        {{0xED, 0x4D}, 0x0100, Flow::return_, false, std::nullopt, 14, 14},  // RETI
        {{0xED, 0x45}, 0x0100, Flow::return_, false, std::nullopt, 14, 14},  // RETN
        {{0xFF}, 0x0100, Flow::restart, false, 0x0038, 11, 11},
        {{0xC7}, 0x0100, Flow::restart, false, 0x0000, 11, 11},
        {{0x41}, 0x0100, Flow::none, false, std::nullopt, 4, 4},          // LD B,C
        {{0x7E}, 0x0100, Flow::none, false, std::nullopt, 7, 7},          // LD A,(HL)
        {{0x36, 0x05}, 0x0100, Flow::none, false, std::nullopt, 10, 10},  // LD (HL),n
        {{0x22, 0x34, 0x12}, 0x0100, Flow::none, false, std::nullopt, 16, 16},
        {{0xE3}, 0x0100, Flow::none, false, std::nullopt, 19, 19},        // EX (SP),HL
        {{0xCB, 0x46}, 0x0100, Flow::none, false, std::nullopt, 12, 12},  // BIT 0,(HL)
        {{0xCB, 0xC6}, 0x0100, Flow::none, false, std::nullopt, 15, 15},  // SET 0,(HL)
        {{0xED, 0xB0}, 0x0100, Flow::none, false, std::nullopt, 16, 21},  // LDIR
        {{0xED, 0xA1}, 0x0100, Flow::none, false, std::nullopt, 16, 16},  // CPI
        {{0xED, 0x73, 0x34, 0x12}, 0x0100, Flow::none, false, std::nullopt, 20, 20},
        {{0xED, 0x6F}, 0x0100, Flow::none, false, std::nullopt, 18, 18},  // RLD
        {{0xED, 0x57}, 0x0100, Flow::none, false, std::nullopt, 9, 9},    // LD A,I
        {{0xDD, 0x21, 0x34, 0x12}, 0x0100, Flow::none, false, std::nullopt, 14, 14},
        {{0xDD, 0x34, 0x05}, 0x0100, Flow::none, false, std::nullopt, 23, 23},
        {{0xFD, 0x36, 0x05, 0x80}, 0x0100, Flow::none, false, std::nullopt, 19, 19},
        {{0xDD, 0xCB, 0x05, 0x46}, 0x0100, Flow::none, false, std::nullopt, 20, 20},
        {{0xFD, 0xCB, 0x05, 0xFE}, 0x0100, Flow::none, false, std::nullopt, 23, 23},
    };
    for (const FlowCase& c : cases) {
        const Instruction instruction = decode(c.bytes, c.address);
        SCOPED_TRACE(std::string(instruction.text.view()));
        EXPECT_EQ(instruction.length, c.bytes.size());
        EXPECT_EQ(instruction.address, c.address);
        EXPECT_TRUE(instruction.documented);
        EXPECT_EQ(instruction.flow, c.flow);
        EXPECT_EQ(instruction.conditional, c.conditional);
        EXPECT_EQ(instruction.target, c.target);
        EXPECT_EQ(instruction.t_states, c.t_states);
        EXPECT_EQ(instruction.t_states_taken, c.t_states_taken);
    }
}

// Every encoding of every page in both sets: the documented case and the undocumented one
// of the same bytes describe the same Z80 instruction, so both decode to its length and its
// counts; the documented set names only the documented forms.
TEST(Decode, EveryEncodingInBothSetsAsTheCaseFilesSay) {
    const std::vector<PageCase> documented = every_page_case();
    const std::vector<PageCase> undocumented = every_page_case("_undocumented");
    ASSERT_EQ(documented.size(), undocumented.size());
    int own_forms = 0;
    for (std::size_t k = 0; k < documented.size(); ++k) {
        const PageCase& known = documented[k];
        const PageCase& any = undocumented[k];
        SCOPED_TRACE(any.line);
        // The pairing rests on both lists having the same order; this stops the test before it
        // sets two different encodings against each other.
        ASSERT_EQ(known.bytes[1], any.bytes[1]);
        const std::vector<std::uint8_t> bytes = case_buffer(any);
        const bool named = known.text != detail::unknown_instruction;
        const Instruction in_documented = decode(bytes, 0x8000);
        // Measured against the undocumented case, since a form without a name is still stepped
        // over at its real length; known.length may differ.
        EXPECT_EQ(in_documented.length, any.length);
        EXPECT_EQ(in_documented.text.view(), known.text);
        EXPECT_EQ(in_documented.documented, named);
        EXPECT_EQ(in_documented.t_states, known.t_states);
        EXPECT_EQ(in_documented.t_states_taken, known.t_states_taken);
        // An encoding without a name keeps its length and T-states but carries no operands, flow
        // or target, so code that follows branches goes straight on to the next instruction.
        if (!named) {
            EXPECT_EQ(in_documented.mnemonic, Mnemonic::unknown);
            EXPECT_EQ(in_documented.operand_count, 0);
            EXPECT_EQ(in_documented.flow, Flow::none);
            EXPECT_FALSE(in_documented.target.has_value());
        }
        const Instruction in_undocumented = decode(bytes, 0x8000, InstructionSet::undocumented);
        EXPECT_EQ(in_undocumented.length, any.length);
        EXPECT_EQ(in_undocumented.text.view(), any.text);
        // The flag describes the encoding and not the set asked for: a form that only this set
        // names decodes with its text and still has documented false.
        EXPECT_EQ(in_undocumented.documented, named);
        EXPECT_EQ(in_undocumented.t_states, any.t_states);
        EXPECT_EQ(in_undocumented.t_states_taken, any.t_states_taken);
        // Adds 1 for an encoding whose text or length differs between the two lists. The sum must
        // reach 8 + 20 + 432 + 450 = 910, so a case file that lost its undocumented forms fails
        // here even if each line agrees with the decoder.
        own_forms += any.text != known.text || any.length != known.length;
    }
    // SLL 8; ED 20; DD and FD 216 each (46 named, 170 one byte); DDCB and FDCB 225 each.
    EXPECT_EQ(own_forms, 8 + 20 + 2 * 216 + 2 * 225);
}

// Every first and second byte, cut short at every length: nothing decoded, nothing read past
// the end (each buffer is a heap block of exactly its size, for the sanitizers).
TEST(Decode, ABufferThatEndsInsideTheInstructionGivesLengthZero) {
    for (int op = 0; op < 256; ++op) {
        for (int b1 = 0; b1 < 256; ++b1) {
            // Four bytes are enough for the longest form. After DD CB or FD CB the fixed tail
            // reads as displacement 05 and opcode 46; after other openings it supplies operand
            // bytes where they are needed.
            const std::uint8_t whole[4] = {static_cast<std::uint8_t>(op),
                                           static_cast<std::uint8_t>(b1), 0x05, 0x46};
            const int length = decode(whole, 0).length;
            // A length of 0 here would leave the loop below without a pass, and the test would
            // succeed having tried nothing.
            ASSERT_GE(length, 1);
            // Runs over the shorter beginnings, the empty one included: C3 has length 3, so it is
            // tried with 0, 1 and 2 bytes.
            for (int size = 0; size < length; ++size) {
                const std::vector<std::uint8_t> cut(whole, whole + size);
                const Instruction instruction = decode(cut, 0);
                ASSERT_EQ(instruction.length, 0) << op << " " << b1 << " " << size;
                ASSERT_EQ(instruction.text.length, 0);
                kiro_instruction out;
                // With the struct filled beforehand, zeros found after the call must have been
                // written by it.
                std::memset(&out, 0x55, sizeof out);
                ASSERT_EQ(kiro_decode(cut.data(), cut.size(), 0, &out), 0u);
                ASSERT_EQ(out.length + out.text[0] + out.t_states + out.has_target, 0);
            }
        }
    }
}

TEST(DecodeAll, YieldsEachInstructionAndStopsBeforeOneCutShort) {
    // LD A,01 at FFFE takes two bytes, so JP stands at 0000: the address wraps within 16 bits. DD
    // 21 34 lacks the high byte of its operand and ends the range without an entry.
    const std::uint8_t code[] = {0x3E, 0x01, 0xC3, 0x00, 0x01, 0xDD, 0x21, 0x34};
    std::vector<std::string> lines;
    for (const Instruction& instruction : decode_all(code, 0xFFFE)) {
        lines.push_back(std::to_string(instruction.address) + std::string(instruction.text.view()));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"65534 LD    A,01", "0 JP    0100"}));
    // The two iterators come from separate calls over no bytes, so an exhausted begin must equal
    // end without belonging to the same range object.
    EXPECT_TRUE(decode_all({}, 0).begin() == decode_all({}, 0).end());
}

TEST(CInterface, GivesTheSameInstructionAsDecode) {
    const std::uint8_t code[] = {0x10, 0xFE, 0xED, 0xB0, 0xDD, 0xCB, 0x05, 0x46, 0xED, 0x00};
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        kiro_instruction out;
        const std::size_t length = kiro_decode(code + at, sizeof code - at, 0x4000, &out);
        const Instruction instruction =
            decode(std::span(code + at, sizeof code - at), static_cast<std::uint16_t>(0x4000));
        ASSERT_EQ(length, instruction.length);
        EXPECT_EQ(out.length, instruction.length);
        EXPECT_EQ(std::string_view(out.text), instruction.text.view());  // NUL-terminated
        EXPECT_EQ(out.documented, instruction.documented);
        EXPECT_EQ(out.flow, static_cast<std::uint8_t>(instruction.flow));
        EXPECT_EQ(out.conditional, instruction.conditional);
        EXPECT_EQ(out.has_target, instruction.target.has_value());
        // The C struct has a plain number here, 0 when there is no target. As 0000 is also a real
        // destination, of RST 00 for one, a C caller has to read has_target first.
        EXPECT_EQ(out.target, instruction.target.value_or(0));
        EXPECT_EQ(out.t_states, instruction.t_states);
        EXPECT_EQ(out.t_states_taken, instruction.t_states_taken);
        at += length;
    }
    kiro_instruction djnz;
    kiro_decode(code, sizeof code, 0x4000, &djnz);
    EXPECT_EQ(djnz.flow, KIRO_FLOW_JUMP);
    EXPECT_EQ(djnz.target, 0x4000);
    EXPECT_EQ(kiro_decode(nullptr, 0, 0, &djnz), 0u);
    EXPECT_EQ(kiro_decode(nullptr, 4, 0, &djnz), 0u);
    // The longest text, 17 characters, arrives NUL-terminated.
    const std::uint8_t longest[] = {0xFD, 0x36, 0x05, 0x80};
    kiro_instruction out;
    std::memset(&out, 0x55, sizeof out);
    ASSERT_EQ(kiro_decode(longest, sizeof longest, 0, &out), 4u);
    EXPECT_STREQ(out.text, " LD    (IY+05),80");
    EXPECT_STREQ(kiro_version(), KIRO_VERSION_STRING);
}

// A set value other than the two named is the documented set, in C++ and in C.
TEST(Decode, AnyOtherSetValueIsTheDocumentedSet) {
    // CB 30 is SLL B in the undocumented set and unknown in the documented one, so its text shows
    // which of the two was applied.
    const std::uint8_t sll[] = {0xCB, 0x30};
    for (const int value : {2, 3, 255}) {
        SCOPED_TRACE(value);
        const Instruction instruction = decode(sll, 0, static_cast<InstructionSet>(value));
        EXPECT_EQ(instruction.text.view(), detail::unknown_instruction);
        kiro_instruction out;
        EXPECT_EQ(kiro_decode_in(sll, 2, 0, value, &out), 2u);
        EXPECT_STREQ(out.text, " ????  ????");
    }
}

TEST(DecodeMany, DecodesAsOneByOneAndStopsAtCapacityOrACutShortInstruction) {
    // Four whole instructions of 2, 4, 2 and 1 bytes, then a CALL with one of its two address
    // bytes. The array below has room for eight, so it is the cut CALL that ends the first batch
    // at 4.
    const std::uint8_t code[] = {0x3E, 0x01, 0xDD, 0x36, 0x05, 0x80, 0x10, 0xFA, 0xC9, 0xCD, 0x00};
    Instruction many[8];
    ASSERT_EQ(decode_many(code, 0x0100, many), 4u);
    std::size_t at = 0;
    for (const Instruction& instruction : std::span(many, 4)) {
        const Instruction single =
            decode(std::span(code).subspan(at), static_cast<std::uint16_t>(0x0100 + at));
        EXPECT_EQ(instruction.text.view(), single.text.view());
        EXPECT_EQ(instruction.address, single.address);
        EXPECT_EQ(instruction.target, single.target);
        at += instruction.length;
    }
    EXPECT_EQ(decode_many(code, 0, std::span(many, 2)), 2u);

    kiro_instruction out[8];
    ASSERT_EQ(kiro_decode_many(code, sizeof code, 0x0100, KIRO_SET_DOCUMENTED, out, 8), 4u);
    EXPECT_STREQ(out[1].text, " LD    (IX+05),80");
    // DJNZ stands at 0106 after six bytes, and FA is -6: 0106 + 2 - 6 = 0102.
    EXPECT_EQ(out[2].target, 0x0102);
    EXPECT_EQ(kiro_decode_many(code, sizeof code, 0, KIRO_SET_DOCUMENTED, out, 3), 3u);
    EXPECT_EQ(kiro_decode_many(nullptr, 4, 0, KIRO_SET_DOCUMENTED, out, 8), 0u);
}

// The expectations do not abort, so one differing instruction reports each field that is wrong.
// Comparing by field leaves struct padding out of it.
void expect_same(const Instruction& many, const Instruction& single) {
    EXPECT_EQ(many.address, single.address);
    EXPECT_EQ(many.length, single.length);
    EXPECT_EQ(many.text.view(), single.text.view());
    EXPECT_EQ(many.documented, single.documented);
    EXPECT_EQ(many.flow, single.flow);
    EXPECT_EQ(many.conditional, single.conditional);
    EXPECT_EQ(many.target, single.target);
    EXPECT_EQ(many.t_states, single.t_states);
    EXPECT_EQ(many.t_states_taken, single.t_states_taken);
    EXPECT_EQ(many.mnemonic, single.mnemonic);
    EXPECT_EQ(many.operand_count, single.operand_count);
    // Covers the slots past operand_count too, so the batch and the single call must leave the
    // same values in unused operands.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(many.operands[k], single.operands[k]) << k;
    EXPECT_EQ(many.jump_register, single.jump_register);
    EXPECT_EQ(std::memcmp(many.bytes, single.bytes, 4), 0);
    EXPECT_EQ(many.forms, single.forms);
    EXPECT_EQ(many.cpu, single.cpu);
}

void expect_same(const kiro_instruction& many, const kiro_instruction& single) {
    EXPECT_EQ(many.length, single.length);
    // Compares the whole array, not just the string: the bytes after the NUL must match as well,
    // though the random test hands the batch a filled struct and the single call an uninitialised
    // one.
    EXPECT_EQ(std::memcmp(many.text, single.text, sizeof many.text), 0) << single.text;
    EXPECT_EQ(many.documented, single.documented);
    EXPECT_EQ(many.flow, single.flow);
    EXPECT_EQ(many.conditional, single.conditional);
    EXPECT_EQ(many.has_target, single.has_target);
    EXPECT_EQ(many.target, single.target);
    EXPECT_EQ(many.t_states, single.t_states);
    EXPECT_EQ(many.t_states_taken, single.t_states_taken);
}

// Random buffers, prefixes and DD CB forms weighted in, of every size up to 63 with every
// capacity up to 31: the batch gives what decode and kiro_decode_in give one by one, in
// both sets, and writes nothing past what it counts. Each buffer is a heap block of exactly
// its size, for the sanitizers.
TEST(DecodeMany, EqualsDecodeOneByOneOverRandomBuffers) {
    // The fixed seed makes the sequence the same on each run, so the round number in a failure
    // trace is enough to find the buffer again.
    std::mt19937 random(1979);
    const std::uint8_t weighted[] = {0xCB, 0xDD, 0xED, 0xFD, 0xDD, 0xCB, 0xFD, 0xCB};
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::uint8_t> bytes(random() % 64);
        for (std::uint8_t& byte : bytes) {
            // About a third of the bytes come from the weighted table, in which CB fills three of
            // the eight places; plain random bytes would seldom form a DD CB pair.
            byte = static_cast<std::uint8_t>(random() % 3 == 0 ? weighted[random() % 8] : random());
        }
        const auto address = static_cast<std::uint16_t>(random());
        // Set and CPU run through their eight combinations every eight rounds, so 4000 rounds give
        // each one 500 buffers.
        const int set = round % 2;
        const int cpu = round / 2 % 4;  // each CPU in both sets
        const std::size_t capacity = random() % 32;
        SCOPED_TRACE(testing::Message() << "round " << round << ", set " << set << ", cpu " << cpu);

        // One element more than the batch is told about. It is there even at capacity 0 and shows
        // a write past the end.
        std::vector<Instruction> many(capacity + 1);
        std::memset(static_cast<void*>(many.data()), 0xA5, many.size() * sizeof(Instruction));
        const Instruction untouched = many.back();
        const std::size_t count = decode_many(bytes, address, std::span(many.data(), capacity),
                                              static_cast<InstructionSet>(set), cpu_of(cpu));
        std::vector<kiro_instruction> c_many(capacity + 1);
        std::memset(c_many.data(), 0xA5, c_many.size() * sizeof(kiro_instruction));
        const std::size_t c_count = kiro_decode_many_for(bytes.data(), bytes.size(), address, set,
                                                         cpu, c_many.data(), capacity);

        std::size_t at = 0, expected = 0;
        for (; expected < capacity; ++expected) {
            const Instruction single =
                decode(std::span(bytes).subspan(at), static_cast<std::uint16_t>(address + at),
                       static_cast<InstructionSet>(set), cpu_of(cpu));
            kiro_instruction c_single;
            const std::size_t length = kiro_decode_for(bytes.data() + at, bytes.size() - at,
                                                       static_cast<std::uint16_t>(address + at),
                                                       set, cpu, &c_single, nullptr);
            if (single.length == 0) break;
            ASSERT_EQ(length, single.length);
            // The guard keeps a batch that stopped early from being compared by elements it did
            // not fill; the count comparison after the loop reports that case.
            if (expected < count) expect_same(many[expected], single);
            if (expected < c_count) expect_same(c_many[expected], c_single);
            at += single.length;
        }
        EXPECT_EQ(count, expected);
        EXPECT_EQ(c_count, expected);
        for (std::size_t k = count; k <= capacity; ++k) {
            EXPECT_EQ(std::memcmp(&many[k], &untouched, sizeof untouched), 0) << k;
        }
        for (std::size_t k = c_count; k <= capacity; ++k) {
            const auto* raw = reinterpret_cast<const unsigned char*>(&c_many[k]);
            EXPECT_TRUE(std::all_of(raw, raw + sizeof(kiro_instruction), [](unsigned char c) {
                return c == 0xA5;
            })) << k;
        }
    }
}

TEST(CInterface, DetailsGiveTheMnemonicOperandsAndBytes) {
    const std::uint8_t code[] = {0xFD, 0x36, 0xFE, 0x80};
    kiro_instruction out;
    kiro_details details;
    ASSERT_EQ(kiro_decode_details(code, sizeof code, 0, KIRO_SET_DOCUMENTED, &out, &details), 4u);
    EXPECT_STREQ(kiro_mnemonic_name(details.mnemonic), "LD");
    ASSERT_EQ(details.operand_count, 2);
    EXPECT_EQ(details.operands[0].kind, KIRO_OPERAND_INDEXED);
    EXPECT_STREQ(kiro_register_name(details.operands[0].reg), "IY");
    EXPECT_EQ(details.operands[0].displacement, -2);
    EXPECT_EQ(details.operands[1].kind, KIRO_OPERAND_IMMEDIATE8);
    EXPECT_EQ(details.operands[1].value, 0x80);
    EXPECT_EQ(std::memcmp(details.bytes, code, 4), 0);
    EXPECT_STREQ(kiro_condition_name(7), "M");
    // Numbers outside the table, above or below, give an empty string and not a null pointer, so
    // the result can be printed directly.
    EXPECT_STREQ(kiro_mnemonic_name(300), "");
    EXPECT_STREQ(kiro_register_name(-1), "");
    // One byte short, with details still holding the two operands of the call above: the failing
    // call must clear the count.
    EXPECT_EQ(kiro_decode_details(code, 3, 0, KIRO_SET_DOCUMENTED, &out, &details), 0u);
    EXPECT_EQ(details.operand_count, 0);
}

}  // namespace
}  // namespace kiro
