// SPDX-License-Identifier: MIT
// The block file: one range per line, "code|bytes|words|text|pointers START END [comment]",
// "entry ADDR", "inline ADDR EXTENT" or "noreturn ADDR"; '#' begins a comment line.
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
};

struct BlockList {
    std::vector<Block> blocks;
    std::vector<BlockComment> comments;  // in address order, one an address: the last line's
    std::vector<std::uint16_t> entries;
    std::vector<std::uint32_t> entry_lines;  // the line of each entry
    std::vector<InlineData> inline_data;
    std::vector<std::uint16_t> no_return;
};

struct TextError {
    std::uint32_t line = 0;
    std::string reason;
};

bool read_block_file(std::string_view text, BlockList& list, TextError& error);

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
