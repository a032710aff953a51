// SPDX-License-Identifier: MIT
// The tracer's walk and the rules it asks at every instruction it places. A rule says
// what follows the instruction: where else code is, whether the flow goes on and where.
// A new idiom or CPU adds a rule to the list, not a branch in the walk.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/analysis_state.h"
#include "kiro/analysis.h"

namespace kiro::tracing {

constexpr std::uint16_t forced = 1;     // a block, or inline data, fixed this address's kind
constexpr std::uint16_t queued = 2;     // on the pending list once already
constexpr std::uint16_t pointer = 4;    // a word of a pointers block: labelled, not traced
constexpr std::uint16_t entered = 8;    // an entry point, or code found otherwise than by a branch
constexpr std::uint16_t followed = 16;  // a jump that a table of jump_tables belongs to
constexpr std::uint16_t returns = 32;   // a JP (HL) to the address just popped into HL

struct Tracer {
    const Image& image;
    const AnalysisOptions& options;
    Analysis& out;
    std::size_t pending = 0;

    // How many of the bytes from address on an instruction may take: present, not yet
    // claimed, not forced, not past FFFF; at most 4.
    std::size_t room(std::uint32_t address) const;
    // Whether the byte at address is present and still free for code.
    bool free(std::uint32_t address) const { return room(address) > 0; }
    // The instruction at address made code, or one of length 0 where it cannot stand.
    Instruction place(std::uint16_t address);
    // The instruction that address holds, placed or not; length 0 where none fits.
    Instruction read(std::uint16_t address) const;
    void queue(std::uint16_t address);
    // Code found at address other than by a branch: traced, and labelled.
    void enter(std::uint16_t address);
    // The placed instruction that flows into the one at address, if any.
    std::optional<Instruction> before(std::uint16_t address) const;
    std::uint16_t word(std::uint32_t address) const {
        return static_cast<std::uint16_t>(image.bytes[address] | image.bytes[(address + 1) & 0xFFFF]
                                                                     << 8);
    }
};

// One instruction as the rules see it, and what they decide.
struct Step {
    const Instruction& instruction;
    std::uint32_t next;  // where the flow goes on
    bool goes_on;        // whether it does
};

using Rule = void (*)(Tracer& tracer, Step& step);

// In the order they are asked: flow_rules.cpp, inline_data.cpp, computed_jumps.cpp.
void follow_branch(Tracer& tracer, Step& step);
void stop_after_no_return(Tracer& tracer, Step& step);
void enter_mode_1_handler(Tracer& tracer, Step& step);
void follow_pushed_return(Tracer& tracer, Step& step);
void skip_inline_data(Tracer& tracer, Step& step);
void follow_jump_table(Tracer& tracer, Step& step);

// Linear decoding, which follows no flow, asks only where the next instruction begins.
inline constexpr Rule linear_rules[] = {skip_inline_data};
inline constexpr Rule rules[] = {follow_branch,        stop_after_no_return, enter_mode_1_handler,
                                 follow_pushed_return, skip_inline_data,     follow_jump_table};

}  // namespace kiro::tracing
