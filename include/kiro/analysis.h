// SPDX-License-Identifier: MIT
// What each byte of an image is: code traced by control flow from entry points (or decoded
// linearly where there are none), data, word tables and text, with a label at every
// target. One pass over flat tables: nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kiro/api.h"
#include "kiro/decoder.h"
#include "kiro/format.h"
#include "kiro/image.h"

namespace kiro {

// What an address holds. An instruction is `code` at its first byte and `code_rest` at the
// others; a word of a word table `word` and `word_rest`.
enum class Item : std::uint8_t { absent, data, code, code_rest, word, word_rest, text };

// A block list entry forces its range (first to last, both included) to be one kind.
enum class BlockKind : std::uint8_t { code, bytes, words, text };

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

struct AnalysisOptions {
    std::span<const std::uint16_t> entries;  // none: every region decoded from its first byte
    std::span<const Block> blocks;           // a later block wins where two overlap
    std::span<const Symbol> symbols;         // the first name of an address wins
    InstructionSet set = InstructionSet::documented;
};

// About 896 KiB: allocate it once, never on a small stack.
struct Analysis {
    Item item[image_size];
    std::uint8_t labelled[image_size];  // 1 where an item starts that a label names
    std::uint16_t symbol[image_size];   // 1 + the index of the address's symbol; 0 for none
    char made_up[image_size][6];        // "L8000" or "L.8000", where labelled and no symbol
                                        // names it; NUL after a shorter one
    std::uint8_t flags[image_size];     // the analysis's own
    std::uint16_t pending[image_size];  // the analysis's own
    std::uint16_t skip[image_size];     // the analysis's own
    std::span<const Symbol> symbols;
    InstructionSet set = InstructionSet::documented;
};

// Classifies every address of image. Code is traced from the entries inside the image:
// it falls through except after JP, JR, RET, RETI, RETN and JP (HL)/(IX)/(IY) without a
// condition, and JP, JR, DJNZ, CALL and RST targets inside the image are traced too. An
// instruction never overlaps another, a forced block or the end of its region. Code
// blocks are decoded from their first byte, word tables' entries traced; the rest is data.
// Labels stand at every branch target and word table entry inside the image; a target
// inside an instruction or word labels its first byte.
KIRO_API void analyse(const Image& image, const AnalysisOptions& options, Analysis& analysis);

// The name of an address: its symbol, the label of the item it starts, or that of the item
// it lies inside with the offset; an empty name where it has none.
KIRO_API Label label_at(const Analysis& analysis, std::uint16_t address);

// The address where the item that holds address begins.
KIRO_API std::uint16_t item_start(const Analysis& analysis, std::uint16_t address);

}  // namespace kiro
