// SPDX-License-Identifier: MIT
// The tables behind computed jumps. Recognised by the instructions that flow into a
// JP (HL), (IX) or (IY), or into a CALL or JP of a dispatch routine:
//   - the jump directly followed by a row of JP nn;
//   - LD HL,row (or LD rr,row and ADD HL,rr), ADD HL,rr..., JP (HL): a row of JP nn at row;
//   - LD HL,table (or LD rr,table), ADD HL,rr, a word fetched into HL, then JP (HL) or a
//     call of a routine that is only JP (HL): a table of code addresses;
//   - LD HL,table before a call of a routine that indexes HL by A (LD C,A / LD B,0 /
//     ADD HL,BC, ...) and fetches the word it jumps to: a table of code addresses;
//   - LD B,n / LD HL,table before a call of a routine that looks A up in n entries of a
//     key byte and a code address (CP (HL) / INC HL / JR Z / INC HL / INC HL / DJNZ).
// A range check before it (CP n, or LD A,n and SUB) bounds the table; else it ends at the
// first entry that is not sound code or whose bytes are already something else. A JP (HL)
// after POP HL (and INC SP or other POPs) is a return.
#include <array>

#include "image/tracer.h"

namespace kiro::tracing {
namespace {

constexpr std::size_t window_size = 16;  // the instructions looked at before the jump
constexpr std::size_t longest_table = 256;

// The instructions that flow into the one at address, nearest first.
struct Window {
    std::array<Instruction, window_size> instructions;
    std::size_t size = 0;
};

Window window_before(const Tracer& tracer, std::uint16_t address) {
    Window window;
    while (window.size < window_size) {
        const std::optional<Instruction> previous = tracer.before(address);
        if (!previous) break;
        window.instructions[window.size++] = *previous;
        address = previous->address;
    }
    return window;
}

bool is(const Instruction& instruction, std::uint8_t op) {
    return instruction.length == 1 && instruction.bytes[0] == op;
}

// Whether w, four instructions nearest first, fetch a word into HL: LD E,(HL) / INC HL /
// LD D,(HL) / EX DE,HL, or LD r,(HL) / INC HL / LD H,(HL) / LD L,r.
bool fetches_word(const Instruction* w) {
    if (!is(w[2], 0x23)) return false;
    if (is(w[0], 0xEB) && is(w[1], 0x56) && is(w[3], 0x5E)) return true;
    // LD L,r is 68+r, LD r,(HL) is 46+8r, for r of B, C, D, E and A.
    const std::uint8_t ld_l = w[0].bytes[0];
    if (w[0].length != 1 || ld_l < 0x68 || ld_l > 0x6F || (ld_l >= 0x6C && ld_l <= 0x6E))
        return false;
    const auto r = static_cast<std::uint8_t>(ld_l - 0x68);
    return is(w[1], 0x66) && is(w[3], static_cast<std::uint8_t>(0x46 + 8 * r));
}

// How many instructions of window end in a word fetch: 4 or 0.
std::size_t fetch_length(const Window& window) {
    return window.size >= 4 && fetches_word(window.instructions.data()) ? 4 : 0;
}

// The value the nearest instruction of window with these first bytes loads: a word after
// one opcode byte, or a byte.
std::optional<std::uint16_t> loaded(const Tracer& tracer, const Window& window, std::uint8_t op) {
    for (std::size_t k = 0; k < window.size; ++k) {
        const Instruction& load = window.instructions[k];
        if (load.bytes[0] != op) continue;
        if (load.length == 3) return tracer.word(load.address + 1u);
        if (load.length == 2) return load.bytes[1];
    }
    return {};
}

// The address that LD HL,nn or the LD rr,nn of ADD HL,rr loads: the nearest ADD HL,rr from
// window[from] on, and the nearest load of rr or HL behind it.
std::optional<std::uint16_t> table_address(const Tracer& tracer, const Window& window,
                                           std::size_t from) {
    for (std::size_t k = from; k < window.size; ++k) {
        const std::uint8_t add = window.instructions[k].bytes[0];
        if (window.instructions[k].length != 1 || (add & 0xCF) != 0x09) continue;
        const auto load_rr = static_cast<std::uint8_t>(add - 0x08);  // 01, 11, 21 or 31
        for (std::size_t j = k + 1; j < window.size; ++j) {
            const Instruction& load = window.instructions[j];
            if (load.length == 3 && (load.bytes[0] == load_rr || load.bytes[0] == 0x21))
                return tracer.word(load.address + 1u);
        }
        return {};
    }
    return {};
}

// The number of entries a range check before the jump allows; 0 for none.
std::size_t range_checked(const Window& window, std::size_t from) {
    for (std::size_t k = from; k < window.size; ++k) {
        const Instruction& instruction = window.instructions[k];
        if (instruction.length == 2 && instruction.bytes[0] == 0xFE) return instruction.bytes[1];
        // LD A,n / SUB r: r from 0 to n.
        if (instruction.length == 1 && (instruction.bytes[0] & 0xF8) == 0x90 &&
            k + 1 < window.size && window.instructions[k + 1].length == 2 &&
            window.instructions[k + 1].bytes[0] == 0x3E)
            return window.instructions[k + 1].bytes[1] + 1u;
    }
    return 0;
}

// Whether address can begin code: present, not forced data, not inside an instruction,
// and a whole instruction there.
bool sound_code(const Tracer& tracer, std::uint16_t address) {
    if (!tracer.image.present[address]) return false;
    if (tracer.out.item[address] == Item::code) return true;
    if (!tracer.free(address)) return false;
    const std::size_t length = tracer.read(address).length;
    return length > 0 && tracer.room(address) >= length;
}

bool free_bytes(const Tracer& tracer, std::uint32_t address, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (address + k >= image_size || !tracer.free(address + k)) return false;
    return true;
}

// A table of words at table, as many as limit allows (0: no limit), each a code address;
// entries already a word table count too. Gives how many.
std::size_t take_word_table(Tracer& tracer, std::uint16_t table, std::size_t limit) {
    const std::size_t most = limit > 0 ? limit : longest_table;
    std::size_t count = 0;
    for (; count < most; ++count) {
        const std::uint32_t at = table + 2u * count;
        if (at + 1 >= image_size) break;
        const bool known = tracer.out.item[at] == Item::word &&
                           tracer.out.item[at + 1] == Item::word_rest &&
                           !(tracer.out.flags[at] & pointer);
        if (!known && !free_bytes(tracer, at, 2)) break;
        const std::uint16_t target = tracer.word(at);
        if (target >= table && target < at + 2) break;
        if (!sound_code(tracer, target)) break;
        if (!known) {
            tracer.out.item[at] = Item::word;
            tracer.out.item[at + 1] = Item::word_rest;
            tracer.out.flags[at] |= forced;
            tracer.out.flags[at + 1] |= forced;
        }
        tracer.queue(target);
    }
    return count;
}

// A row of JP nn at row, as many as limit allows (0: no limit, but two at least).
std::size_t take_jump_row(Tracer& tracer, std::uint16_t row, std::size_t limit) {
    const std::size_t most = limit > 0 ? limit : longest_table;
    std::size_t count = 0;
    for (; count < most; ++count) {
        const std::uint32_t at = row + 3u * count;
        if (at + 2 >= image_size || tracer.image.bytes[at] != 0xC3) break;
        const bool known = tracer.out.item[at] == Item::code;
        if (!known && !free_bytes(tracer, at, 3)) break;
        if (!sound_code(tracer, tracer.word(at + 1))) break;
    }
    if (limit == 0 && count < 2) return 0;
    for (std::size_t k = 0; k < count; ++k) tracer.queue(static_cast<std::uint16_t>(row + 3 * k));
    return count;
}

// A table of a key byte and a code address per entry, as many as limit allows (0: no
// limit).
std::size_t take_keyed_table(Tracer& tracer, std::uint16_t table, std::size_t limit) {
    const std::size_t most = limit > 0 ? limit : longest_table;
    std::size_t count = 0;
    for (; count < most; ++count) {
        const std::uint32_t at = table + 3u * count;
        if (!free_bytes(tracer, at, 3) || !sound_code(tracer, tracer.word(at + 1))) break;
        tracer.out.flags[at] |= forced;
        tracer.out.item[at + 1] = Item::word;
        tracer.out.item[at + 2] = Item::word_rest;
        tracer.out.flags[at + 1] |= forced;
        tracer.out.flags[at + 2] |= forced;
        tracer.queue(tracer.word(at + 1));
    }
    return count;
}

void record(Tracer& tracer, std::uint16_t jump, std::uint16_t table, std::size_t count,
            TableKind kind) {
    Analysis& out = tracer.out;
    if (count == 0 || out.jump_table_count == most_jump_tables) return;
    // One routine may serve several tables; each is kept once.
    if (out.flags[jump] & followed)
        for (std::size_t k = 0; k < out.jump_table_count; ++k)
            if (out.jump_tables[k].jump == jump && out.jump_tables[k].table == table) return;
    out.flags[jump] |= followed;
    out.jump_tables[out.jump_table_count++] = {jump, table, static_cast<std::uint16_t>(count),
                                               kind};
}

// What a called or jumped-to routine does with HL, and where its JP (HL) stands.
enum class Dispatch : std::uint8_t { none, only_jump, indexed, keyed };

struct Routine {
    Dispatch dispatch = Dispatch::none;
    std::uint16_t jump = 0;
};

// Where the word fetch from address and the JP (HL) after it put that JP (HL); none
// where they are not there.
std::optional<std::uint16_t> fetch_then_jump(const Tracer& tracer, std::uint16_t address) {
    Instruction forward[5];
    for (Instruction& instruction : forward) {
        instruction = tracer.read(address);
        if (instruction.length == 0) return {};
        address = static_cast<std::uint16_t>(address + instruction.length);
    }
    const Instruction nearest_first[4] = {forward[3], forward[2], forward[1], forward[0]};
    if (!fetches_word(nearest_first) || !is(forward[4], 0xE9)) return {};
    return forward[4].address;
}

// Whether instruction only scales or adds an index in A to HL.
bool indexes(const Instruction& instruction) {
    const std::uint8_t op = instruction.bytes[0];
    if (instruction.length == 2) return (op == 0x06 || op == 0x16) && instruction.bytes[1] == 0;
    return instruction.length == 1 &&
           (op == 0x4F || op == 0x5F || op == 0x87 || op == 0x09 || op == 0x19);
}

// Whether the count bytes from address are all present.
bool present(const Tracer& tracer, std::uint16_t address, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (!tracer.image.present[(address + k) & 0xFFFF]) return false;
    return true;
}

Routine routine_at(const Tracer& tracer, std::uint16_t address) {
    if (!tracer.image.present[address]) return {};
    if (tracer.image.bytes[address] == 0xE9) return {Dispatch::only_jump, address};
    for (int steps = 0; steps < 12; ++steps) {
        const Instruction instruction = tracer.read(address);
        if (instruction.length == 0) return {};
        if ((instruction.bytes[0] == 0xC3 || instruction.bytes[0] == 0x18) && instruction.target) {
            address = *instruction.target;
        } else if (indexes(instruction)) {
            address = static_cast<std::uint16_t>(address + instruction.length);
        } else if (const std::optional<std::uint16_t> jump = fetch_then_jump(tracer, address)) {
            return steps > 0 ? Routine{Dispatch::indexed, *jump} : Routine{};
        } else {
            break;
        }
    }
    // CP (HL) / INC HL / JR Z,found / INC HL / INC HL / DJNZ back, and the fetch at found.
    static constexpr std::uint8_t lookup[] = {0xBE, 0x23, 0x28, 0, 0x23, 0x23, 0x10};
    if (!present(tracer, address, sizeof lookup + 1)) return {};
    for (std::size_t k = 0; k < sizeof lookup; ++k)
        if (lookup[k] != 0 && tracer.image.bytes[(address + k) & 0xFFFF] != lookup[k]) return {};
    if (static_cast<std::uint16_t>(
            address + 8 + static_cast<std::int8_t>(tracer.image.bytes[(address + 7) & 0xFFFF])) !=
        address)
        return {};
    const auto found = static_cast<std::uint16_t>(
        address + 4 + static_cast<std::int8_t>(tracer.image.bytes[(address + 3) & 0xFFFF]));
    const std::optional<std::uint16_t> jump = fetch_then_jump(tracer, found);
    if (!jump) return {};
    return {Dispatch::keyed, *jump};
}

// A table of code addresses that window fetches a word of into HL, for the JP (HL) at
// jump; false where window ends in no word fetch.
bool take_fetched_table(Tracer& tracer, const Window& window, std::uint16_t jump) {
    const std::size_t fetch = fetch_length(window);
    if (fetch == 0) return false;
    if (const std::optional<std::uint16_t> table = table_address(tracer, window, fetch)) {
        const std::size_t count = take_word_table(tracer, *table, range_checked(window, fetch));
        record(tracer, jump, *table, count, TableKind::words);
    }
    return true;
}

// Whether window pops the return address into HL before the jump, and drops what lies on
// the stack above it (INC SP, POP of other pairs): a return, as sdcc makes a function that
// takes its arguments off the stack.
bool pops_return(const Window& window) {
    for (std::size_t k = 0; k < window.size; ++k) {
        const Instruction& instruction = window.instructions[k];
        if (is(instruction, 0xE1)) return true;
        if (!is(instruction, 0x33) && !is(instruction, 0xC1) && !is(instruction, 0xD1) &&
            !is(instruction, 0xF1))
            return false;
    }
    return false;
}

// The table behind the JP (HL), (IX) or (IY) that at is.
void find_table(Tracer& tracer, const Instruction& at) {
    if (at.jump_register == Register::hl) {
        const Window window = window_before(tracer, at.address);
        if (pops_return(window)) {
            tracer.out.flags[at.address] |= returns;
            return;
        }
        if (take_fetched_table(tracer, window, at.address)) return;
        if (const std::optional<std::uint16_t> row = table_address(tracer, window, 0)) {
            const std::size_t count = take_jump_row(tracer, *row, range_checked(window, 0));
            record(tracer, at.address, *row, count, TableKind::jump_row);
            return;
        }
    }
    const auto row = static_cast<std::uint16_t>(at.address + at.length);
    record(tracer, at.address, row, take_jump_row(tracer, row, 0), TableKind::jump_row);
}

// The table behind a call or jump to a dispatch routine.
void find_dispatched_table(Tracer& tracer, const Instruction& at, const Routine& routine) {
    const Window window = window_before(tracer, at.address);
    if (routine.dispatch == Dispatch::only_jump) {
        take_fetched_table(tracer, window, routine.jump);
        return;
    }
    const std::optional<std::uint16_t> table = loaded(tracer, window, 0x21);
    if (!table) return;
    if (routine.dispatch == Dispatch::indexed) {
        const std::size_t count = take_word_table(tracer, *table, range_checked(window, 0));
        record(tracer, routine.jump, *table, count, TableKind::words);
    } else {
        const std::size_t count =
            take_keyed_table(tracer, *table, loaded(tracer, window, 0x06).value_or(0));
        record(tracer, routine.jump, *table, count, TableKind::keyed);
    }
}

}  // namespace

void follow_jump_table(Tracer& tracer, Step& step) {
    const Instruction& instruction = step.instruction;
    if (instruction.jump_register != Register::none) {
        find_table(tracer, instruction);
        return;
    }
    if (instruction.flow != Flow::call && instruction.flow != Flow::jump) return;
    if (!instruction.target) return;
    const Routine routine = routine_at(tracer, *instruction.target);
    if (routine.dispatch != Dispatch::none) find_dispatched_table(tracer, instruction, routine);
}

}  // namespace kiro::tracing
