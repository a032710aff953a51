// SPDX-License-Identifier: MIT
// The one way kiro-disasm and the Python module analyse an image: from its entry points,
// block list and symbols, in the set asked for; and the disassembly the writers take.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kiro/analysis.h"
#include "kiro/format.h"
#include "kiro/image.h"
#include "source/block_file.h"
#include "source/statements.h"
#include "source/symbol_names.h"

namespace kiro::disasm {

struct ImageRequest {
    std::span<const std::uint16_t> entries;  // the blocks' own entry points included
    const BlockList& blocks;
    std::span<const Symbol> symbols;  // the analysis keeps them: they outlive it
    InstructionSet set = InstructionSet::documented;
    Cpu cpu = Cpu::z80;
    const Syntax& syntax;
    bool commented = false;  // comments on every line: data rows of 8 bytes, not 16
    std::span<const InlineData> inline_data;   // beside the blocks' own
    std::span<const std::uint16_t> no_return;  // beside the blocks' own
    bool vectors = false;
    std::span<const std::string> notes;  // the input format's, for the source's header
};

// "" where entry holds a byte, else the reason it cannot be an entry point: one rule for the
// entry points of the command line, a start record and a block file.
std::string entry_refusal(const Image& image, std::uint16_t entry);
// The symbols as the analysis takes them, viewing the names of named once it is cut to its
// usable names; the entry points that named marks inside image are added to entries.
std::vector<Symbol> usable_symbols(std::vector<NamedAddress>& named, const Image& image,
                                   std::vector<std::uint16_t>& entries);

// Analyses image into analysis, which must outlive the disassembly it gives.
Disassembly analyse_image(const Image& image, const ImageRequest& request, Analysis& analysis);

// What the analysis found, for people: its regions, code and data bytes, labels, and the
// indirect jumps it did not follow. Lines of "name: value".
std::string analysis_summary(const Image& image, const Analysis& analysis);

}  // namespace kiro::disasm
