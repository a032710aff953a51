// SPDX-License-Identifier: MIT
// The tables behind computed jumps. Recognised by the instructions that flow into a
// JP (HL), (IX) or (IY), or into a CALL of a routine that is only JP (HL):
//   - the jump directly followed by a row of JP nn;
//   - LD HL,row (or LD rr,row and ADD HL,rr), ADD HL,rr..., JP (HL): a row of JP nn at row;
//   - LD HL,table (or LD rr,table), ADD HL,rr, a word fetched into HL, JP (HL) or the call:
//     a table of code addresses.
// A range check before it (CP n, or LD A,n and SUB) bounds the table; else it ends at the
// first entry that is not sound code or whose bytes are already something else.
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

// The word fetch into HL that ends at window[0]: LD E,(HL) / INC HL / LD D,(HL) / EX DE,HL,
// or LD r,(HL) / INC HL / LD H,(HL) / LD L,r. Gives how many instructions it takes.
std::size_t fetch_length(const Window& window) {
    if (window.size < 4) return 0;
    const Instruction* w = window.instructions.data();
    if (!is(w[1], 0x66) && !is(w[1], 0x56)) return 0;
    if (!is(w[2], 0x23)) return 0;
    if (is(w[0], 0xEB) && is(w[1], 0x56) && is(w[3], 0x5E)) return 4;
    // LD L,r is 68+r, LD r,(HL) is 46+8r, for r of B, C, D, E and A.
    const std::uint8_t ld_l = w[0].bytes[0];
    if (w[0].length != 1 || ld_l < 0x68 || ld_l > 0x6F || ld_l == 0x6C || ld_l == 0x6D ||
        ld_l == 0x6E)
        return 0;
    const auto r = static_cast<std::uint8_t>(ld_l - 0x68);
    if (is(w[1], 0x66) && is(w[3], static_cast<std::uint8_t>(0x46 + 8 * r))) return 4;
    return 0;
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
        if (instruction.length == 1 && (instruction.bytes[0] & 0xF8) == 0x90 && k + 1 < window.size &&
            window.instructions[k + 1].length == 2 && window.instructions[k + 1].bytes[0] == 0x3E)
            return window.instructions[k + 1].bytes[1] + 1u;
    }
    return 0;
}

// Whether address can begin code: present, not forced data, not inside an instruction,
// and a whole instruction there.
bool sound_code(const Tracer& tracer, std::uint16_t address) {
    if (!tracer.image.present[address]) return false;
    const Item item = tracer.out.item[address];
    if (item == Item::code) return true;
    return tracer.free(address) && tracer.read(address).length > 0 &&
           tracer.room(address) >= tracer.read(address).length;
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

void record(Tracer& tracer, std::uint16_t jump, std::uint16_t table, std::size_t count, bool row) {
    JumpTable& entry = tracer.out.jump_table[jump];
    if (count == 0 || entry.count > 0) return;
    entry = {table, static_cast<std::uint16_t>(count), row};
}

// The table behind the jump (or call) at address, with the window of what flows into it.
void find_table(Tracer& tracer, std::uint16_t jump, const Instruction& at, bool calls) {
    const Window window = window_before(tracer, at.address);
    if (const std::size_t fetch = fetch_length(window)) {
        const std::optional<std::uint16_t> table = table_address(tracer, window, fetch);
        if (!table) return;
        const std::size_t limit = range_checked(window, fetch);
        record(tracer, jump, *table, take_word_table(tracer, *table, limit), false);
        return;
    }
    if (calls) return;
    if (const std::optional<std::uint16_t> row = table_address(tracer, window, 0)) {
        const std::size_t limit = range_checked(window, 0);
        record(tracer, jump, *row, take_jump_row(tracer, *row, limit), true);
        return;
    }
    const auto row = static_cast<std::uint16_t>(at.address + at.length);
    record(tracer, jump, row, take_jump_row(tracer, row, 0), true);
}

}  // namespace

void follow_jump_table(Tracer& tracer, Step& step) {
    const Instruction& instruction = step.instruction;
    if (instruction.jump_register != Register::none) {
        find_table(tracer, instruction.address, instruction, false);
        return;
    }
    // A call through a routine that is only JP (HL).
    if (instruction.flow != Flow::call || !instruction.target) return;
    const std::uint16_t routine = *instruction.target;
    if (!tracer.image.present[routine] || tracer.image.bytes[routine] != 0xE9) return;
    find_table(tracer, routine, instruction, true);
}

}  // namespace kiro::tracing
