// SPDX-License-Identifier: MIT
// What a file's format says, joined to what the user gives: the format's header blocks go
// first, so that a block file's later lines win; its labels after the user's names.
#pragma once

#include <vector>

#include "kiro/file_formats.h"
#include "source/block_file.h"
#include "source/symbol_file.h"

namespace kiro::disasm {

void add_file_blocks(const FileContents& contents, BlockList& blocks);

// Each label whose name no symbol has yet; one no assembler takes gets a '_' after it.
void add_file_labels(const FileContents& contents, std::vector<NamedAddress>& symbols);

}  // namespace kiro::disasm
