// SPDX-License-Identifier: MIT
// The Z80 decoder: instruction lengths from the first bytes, the instruction text, and a
// structured, address-aware decode. Declarations and small value types only; every
// function is pure and thread-safe, and nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "kiro/api.h"
#include "kiro/version.h"

namespace kiro {

// One instruction's text, such as " LD    (IX+05),80": at most 19 characters.
struct InstructionText {
    static constexpr std::size_t capacity = 19;

    char chars[capacity] = {};
    std::uint8_t length = 0;

    constexpr std::string_view view() const { return {chars, length}; }
    friend constexpr bool operator==(const InstructionText& text, std::string_view other) {
        return text.view() == other;
    }
};

// Value of the first two characters of text as hex digits of either case; any other
// character, or a position past the end of text, counts as the digit 0.
KIRO_API int hex_pair_value(std::string_view text);

// 1, 2 or 3; -1 for the prefixes CB, DD, ED and FD, whose length depends on the next byte.
KIRO_API int unprefixed_length(std::uint8_t op);

// The whole length of an instruction that begins with prefix op and then b1: 2, 3 or 4.
KIRO_API int prefixed_length(std::uint8_t op, std::uint8_t b1);

// The text of the instruction op b1 b2 b3. Bytes that the instruction does not have must be
// passed as 0; they never change the text. " ????  ????" for an undocumented encoding.
KIRO_API InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                            std::uint8_t b3);

// The same text written into a buffer of InstructionText::capacity characters; gives how
// many of them are the text.
KIRO_API std::size_t write_instruction_text(char* destination, std::uint8_t op, std::uint8_t b1,
                                            std::uint8_t b2, std::uint8_t b3);

enum class Flow : std::uint8_t { none, jump, call, ret, restart };

// The documented Zilog set, or with it the undocumented instructions that real Z80 software
// relies on (SLL, the index halves IXH/IXL/IYH/IYL, the DDCB forms that copy their result
// to a register, the ED mirrors, IN F,(C), OUT (C),0). A DD or FD that changes nothing is
// then an instruction of one byte of its own.
enum class InstructionSet : std::uint8_t { documented, undocumented };

struct Instruction {
    std::uint16_t address = 0;  // where the instruction stands
    std::uint8_t length = 0;    // 1 to 4; 0 when the bytes end before the instruction does
    InstructionText text;       // as decode_instruction gives it
    bool documented = false;    // false for the unknown-instruction text
    Flow flow = Flow::none;
    bool conditional = false;             // JP cc, JR cc, CALL cc, RET cc, DJNZ
    std::optional<std::uint16_t> target;  // JP/CALL nn, JR/DJNZ address+2+d, RST p
    std::uint8_t t_states = 0;            // when a condition fails or a block instruction ends
    std::uint8_t t_states_taken = 0;      // when it holds or repeats; else equal to t_states
};

// Decodes the instruction at the start of bytes, which stands at address. Never reads
// past the end of bytes: an instruction cut short there has length 0. In the undocumented
// set, `documented` is false for the undocumented forms, whose text names them.
KIRO_API Instruction decode(std::span<const std::uint8_t> bytes, std::uint16_t address,
                            InstructionSet set = InstructionSet::documented);

// The instructions of a buffer one after another, from its start address on, ending before
// an instruction that the buffer cuts short:
//     for (const kiro::Instruction& instruction : kiro::decode_all(bytes, 0x0100)) ...
class InstructionRange {
  public:
    class iterator {
      public:
        using value_type = Instruction;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        iterator(std::span<const std::uint8_t> rest, std::uint16_t address, InstructionSet set)
            : rest_(rest), set_(set), current_(decode(rest, address, set)) {}

        const Instruction& operator*() const { return current_; }
        const Instruction* operator->() const { return &current_; }
        iterator& operator++() {
            rest_ = rest_.subspan(current_.length);
            const auto next = static_cast<std::uint16_t>(current_.address + current_.length);
            // Made in place: copying a just-written result costs more than decoding it.
            ::new (&current_) Instruction(decode(rest_, next, set_));
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator& at, std::default_sentinel_t) {
            return at.current_.length == 0;
        }

      private:
        std::span<const std::uint8_t> rest_;
        InstructionSet set_ = InstructionSet::documented;
        Instruction current_;
    };

    InstructionRange(std::span<const std::uint8_t> bytes, std::uint16_t address, InstructionSet set)
        : bytes_(bytes), address_(address), set_(set) {}
    iterator begin() const { return {bytes_, address_, set_}; }
    std::default_sentinel_t end() const { return {}; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::uint16_t address_;
    InstructionSet set_;
};

inline InstructionRange decode_all(std::span<const std::uint8_t> bytes, std::uint16_t address,
                                   InstructionSet set = InstructionSet::documented) {
    return {bytes, address, set};
}

}  // namespace kiro
