// SPDX-License-Identifier: MIT
// The block file: one range per line, "code|bytes|words|text|pointers START END [comment]",
// "entry ADDR", "inline ADDR EXTENT", "noreturn ADDR" or, with banks, "bank N ADDR"; an
// address may be BANK:ADDR with banks; '#' begins a comment line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiro/analysis.h"

namespace kiro::disasm {

// The comment of the block that begins at address.
struct BlockComment {
    std::uint16_t address = 0;
    std::string text;
    std::uint32_t bank = 0xFFFFFFFF;  // with banks: the block's (none written: all ones)
};

// "bank N ADDR": bank N is seen at ADDR.
struct BankPlacement {
    std::uint32_t bank = 0;
    std::uint16_t address = 0;
    std::uint32_t line = 0;
};

struct BlockList {
    std::vector<Block> blocks;
    std::vector<BlockComment> comments;  // in address order, one an address: the last line's
    std::vector<std::uint16_t> entries;
    std::vector<std::uint32_t> entry_lines;  // the line of each entry
    std::vector<InlineData> inline_data;
    std::vector<std::uint16_t> no_return;
    // With banks: the bank written before each block's, entry's, inline routine's and
    // noreturn routine's address (no_bank for none), and the banks placed.
    std::vector<std::uint32_t> block_banks;
    std::vector<std::uint32_t> entry_banks;
    std::vector<std::uint32_t> inline_banks;
    std::vector<std::uint32_t> no_return_banks;
    std::vector<BankPlacement> placements;
};

struct TextError {
    std::uint32_t line = 0;
    std::string reason;
};

// banked: the image is split into banks, and BANK:ADDR and "bank" lines are read.
bool read_block_file(std::string_view text, BlockList& list, TextError& error, bool banked = false);

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> words_of(std::string_view line);

// Each line of text without its line end, with its number from 1; stops when visit does.
template <typename Visit>
bool for_each_line(std::string_view text, Visit visit) {
    for (std::uint32_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!visit(number, line)) return false;
    }
    return true;
}

}  // namespace kiro::disasm
