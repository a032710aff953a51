// SPDX-License-Identifier: MIT
// A format's blocks and labels among the user's.
#include "disasm/file_contents.h"

#include <unordered_set>

namespace kiro::disasm {

void add_file_blocks(const FileContents& contents, BlockList& blocks) {
    std::vector<Block> ranges;
    std::vector<std::string> comments;
    for (const FileBlock& block : contents.blocks) {
        ranges.push_back(block.block);
        comments.push_back(block.comment);
    }
    // Put ahead of the blocks already listed, in the file's own order: the format's A, B and a
    // present C give A, B, C.
    blocks.blocks.insert(blocks.blocks.begin(), ranges.begin(), ranges.end());
    blocks.comments.insert(blocks.comments.begin(), comments.begin(), comments.end());
}

void add_file_labels(const FileContents& contents, std::vector<NamedAddress>& symbols) {
    // Holds the names already given and each label added, so a label whose name is in use is
    // dropped and the first of two alike stays.
    std::unordered_set<std::string> taken;
    for (const NamedAddress& symbol : symbols) taken.insert(symbol.name);
    for (const FileLabel& label : contents.labels) {
        std::string name = usable_name(label.name) ? label.name : label.name + "_";
        // insert copies the name, so it can still be moved into the symbol.
        if (taken.insert(name).second) symbols.push_back({std::move(name), label.address});
    }
}

}  // namespace kiro::disasm
