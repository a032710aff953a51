// SPDX-License-Identifier: MIT
// Fuzzes the readers of symbol and block files and the names they keep. Input: a mode byte
// (bit 0: a block file, else a symbol file; bit 1: read with banks), then the file. Every
// name kept must be one that every assembler takes, once; every block must run forwards,
// and a bank be read for each block with banks.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "source/block_file.h"
#include "source/symbol_file.h"
#include "source/symbol_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    kiro::disasm::TextError error;
    if (data[0] & 1) {
        kiro::disasm::BlockList list;
        const bool banked = (data[0] & 2) != 0;
        if (!kiro::disasm::read_block_file(text, list, error, banked)) return 0;
        for (const kiro::Block& block : list.blocks)
            if (block.last < block.first) std::abort();
        if (banked && list.block_banks.size() != list.blocks.size()) std::abort();
        for (std::size_t k = 1; k < list.comments.size(); ++k)
            if (std::pair(list.comments[k - 1].address, list.comments[k - 1].bank) >=
                std::pair(list.comments[k].address, list.comments[k].bank))
                std::abort();
        return 0;
    }
    std::vector<kiro::disasm::NamedAddress> symbols;
    if (!kiro::disasm::read_symbol_file(text, symbols, error, (data[0] & 2) != 0)) return 0;
    kiro::disasm::keep_usable_names(symbols);
    std::unordered_set<std::string_view> names;
    for (const kiro::disasm::NamedAddress& symbol : symbols)
        if (!kiro::disasm::usable_name(symbol.name) || !names.insert(symbol.name).second)
            std::abort();
    return 0;
}
