// SPDX-License-Identifier: MIT
// A format's blocks and labels among the user's.
#include "source/file_contents.h"

#include <algorithm>
#include <unordered_set>

namespace kiro::disasm {

// Adds what a file's format says about its contents to the lists built from the user's input,
// changing those lists in place. The user's side must be filled first, since both functions look
// there to see which comments and names are already taken. A format's comment or name that clashes
// with one already present is dropped without a word.
void add_file_blocks(const FileContents& contents, BlockList& blocks) {
    std::vector<Block> ranges;
    for (const FileBlock& block : contents.blocks) {
        ranges.push_back(block.block);
        if (block.comment.empty()) continue;
        // In address order, one an address: a block file's own comment wins.
        const auto at =
            std::lower_bound(blocks.comments.begin(), blocks.comments.end(), block.block.first,
                             [](const BlockComment& comment, std::uint32_t address) {
                                 return comment.address < address;
                             });
        // Inserting at the found place keeps the list sorted, which the next search relies on. Of
        // two format blocks at one address, the first one's comment stays.
        if (at == blocks.comments.end() || at->address != block.block.first)
            blocks.comments.insert(at, {block.block.first, block.comment});
    }
    blocks.blocks.insert(blocks.blocks.begin(), ranges.begin(), ranges.end());
}

void add_file_labels(const FileContents& contents, std::vector<NamedAddress>& symbols) {
    std::unordered_set<std::string> taken;
    for (const NamedAddress& symbol : symbols) taken.insert(symbol.name);
    for (const FileLabel& label : contents.labels) {
        std::string name = usable_name(label.name) ? label.name : label.name + "_";
        // The altered name is checked too: "A_" made from "A" is dropped if a symbol is already
        // called "A_".
        if (taken.insert(name).second) symbols.push_back({std::move(name), label.address});
    }
}

}  // namespace kiro::disasm
