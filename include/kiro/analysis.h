// SPDX-License-Identifier: MIT
// What each byte of an image is: code traced by control flow from entry points (or decoded
// linearly where there are none), data, word tables and text, with a label at every
// target. One pass over flat tables: nothing allocates but the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kiro/api.h"
#include "kiro/decoder.h"
#include "kiro/format.h"
#include "kiro/image.h"

namespace kiro {

// What an address holds. An instruction is `code` at its first byte and `code_rest` at the
// others; a word of a word table `word` and `word_rest`.
enum class Item : std::uint8_t { absent, data, code, code_rest, word, word_rest, text };

// A block list entry forces its range (first to last, both included) to be one kind.
// `words` are code addresses, traced; `pointers` are words that point at data, not traced.
enum class BlockKind : std::uint8_t { code, bytes, words, text, pointers };

struct Block {
    BlockKind kind = BlockKind::bytes;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
};

// A name the user gives an address; the caller keeps the name's characters.
struct Symbol {
    std::string_view name;
    std::uint16_t address = 0;
};

// What follows every CALL or RST to a routine as its inline argument: a count of bytes,
// the bytes up to and including a zero, or up to and including one with bit 7 set.
enum class InlineKind : std::uint8_t { count, string, bit7 };

struct InlineData {
    std::uint16_t routine = 0;
    InlineKind kind = InlineKind::count;
    std::uint8_t count = 1;  // 1-255, for InlineKind::count
};

struct AnalysisOptions {
    std::span<const std::uint16_t> entries;  // none: every region decoded from its first byte
    std::span<const Block> blocks;           // a later block wins where two overlap
    std::span<const Symbol> symbols;         // the first name of an address wins
    InstructionSet set = InstructionSet::documented;
    Cpu cpu = Cpu::z80;
    std::span<const InlineData> inline_data;
    std::span<const std::uint16_t> no_return;  // routines whose CALL or RST does not come back
    bool vectors = false;  // also trace 0000, the restart vectors and 0066 in the image
};

// What the entries of a jump table are: words holding code addresses, JP nn instructions,
// or a key byte and such a word.
enum class TableKind : std::uint8_t { words, jump_row, keyed };

// A computed jump that tracing followed: `count` entries from `table`.
struct JumpTable {
    std::uint16_t jump = 0;  // the JP (HL), (IX) or (IY)
    std::uint16_t table = 0;
    std::uint16_t count = 0;
    TableKind kind = TableKind::words;
};

// Who refers to an item: an instruction or table word whose address lies in it.
struct Reference {
    std::uint16_t to = 0;    // the first byte of the item referred to
    std::uint16_t from = 0;  // the instruction or word that refers to it
};

// A run of addresses that the image holds, first to last, both included.
struct Region {
    std::uint16_t first = 0;
    std::uint16_t last = 0;
};

// What analyse finds, opaque: read through the functions below.
struct Analysis;

struct AnalysisDeleter {
    KIRO_API void operator()(Analysis* analysis) const noexcept;
};
using AnalysisResult = std::unique_ptr<Analysis, AnalysisDeleter>;

// Classifies every address of image. Code is traced from the entries inside the image:
// it falls through except after JP, JR, RET, RETI, RETN and JP (HL)/(IX)/(IY) without a
// condition and a CALL or RST to a routine that does not return, and JP, JR, DJNZ, CALL
// and RST targets inside the image are traced too; so are the tables of the common
// computed jumps, a return address pushed before a jump, and 0038 after IM 1. Inline data
// after a call is data. An instruction never overlaps another, a forced block or the end
// of its region. Code blocks are decoded from their first byte, word tables' entries
// traced; the rest is data. Labels stand at every entry, table found, word table or
// pointer entry, and every address inside the image that an instruction refers to (below);
// one inside an instruction or word labels its first byte. A made-up label is C and the
// address for a call or RST target, L for a jump target, entry or word table entry, D for
// data only; the first of these that applies. The result is null where memory for the
// work (about 1 MiB) runs out; image and the symbols' names must outlive it.
KIRO_API AnalysisResult analyse(const Image& image, const AnalysisOptions& options);

// What address holds, and whether the item that starts there has a label.
KIRO_API Item item_at(const Analysis& analysis, std::uint16_t address);
KIRO_API bool is_labelled(const Analysis& analysis, std::uint16_t address);

// The image's regions, in address order.
KIRO_API std::vector<Region> regions(const Analysis& analysis);

// Every reference to the item that starts at address, ordered by `from`.
KIRO_API std::span<const Reference> references_to(const Analysis& analysis, std::uint16_t address);

// The computed jumps that tracing followed, in the order found; a jump may have several.
KIRO_API std::span<const JumpTable> jump_tables(const Analysis& analysis);

// The JP (HL), (IX) and (IY) of the code that no table was followed through and that do
// not return through HL, and the Z80N's JP (C), whose target a port gives, in address order.
KIRO_API std::vector<std::uint16_t> unresolved_jumps(const Analysis& analysis);

// The address an instruction refers to: its branch target, the nn of its (nn), or the nn
// that LD HL/DE/IX/IY/SP,nn loads. None for any other operand: LD BC,nn and 8-bit values
// are numbers.
KIRO_API std::optional<std::uint16_t> referenced_address(const Instruction& instruction);

// The name of an address: its symbol, the label of the item it starts, or that of the item
// it lies inside with the offset; an empty name where it has none.
KIRO_API Label label_at(const Analysis& analysis, std::uint16_t address);

// The first table that tracing followed the jump at address through, or null; the others
// follow it in jump_tables(analysis).
KIRO_API const JumpTable* jump_table_at(const Analysis& analysis, std::uint16_t address);

// Whether the JP (HL) at address, reached by tracing, returns: HL popped just before it
// (then INC SP, or POP of other pairs, to drop arguments).
KIRO_API bool returns_through_hl(const Analysis& analysis, std::uint16_t address);

// Where entry k of a jump table leads: the word's address, or the JP nn itself.
KIRO_API std::uint16_t jump_target(const Image& image, const JumpTable& table, std::size_t k);

// The address where the item that holds address begins.
KIRO_API std::uint16_t item_start(const Analysis& analysis, std::uint16_t address);

}  // namespace kiro
