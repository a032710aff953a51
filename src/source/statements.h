// SPDX-License-Identifier: MIT
// An analysed image as the statements of its source, in address order: origins, one
// statement per instruction, word, or row of data; the same for source and JSON output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "image/analysis_state.h"
#include "image/references.h"
#include "kiro/analysis.h"
#include "kiro/format.h"
#include "kiro/image.h"
#include "source/block_file.h"

namespace kiro::disasm {

struct Disassembly {
    const Image& image;
    const Analysis& analysis;
    const Syntax& syntax;
    std::size_t row_bytes = 16;              // of a data row: 8 or 16
    std::span<const Block> blocks;           // of the block file, for their comments
    std::span<const BlockComment> comments;  // of the block file, in address order
    std::span<const std::string> notes;      // lines of the header comment, from the input
    std::span<const Reference> references;   // of find_references, where they are wanted
};

enum class StatementKind : std::uint8_t { origin, code, data };

// How a data statement is written: a row of bytes, a word, quoted text, or one fill
// statement for a run of equal bytes.
enum class DataKind : std::uint8_t { bytes, words, text, fill };

std::string_view name_of(DataKind kind);

struct Statement {
    StatementKind kind = StatementKind::data;
    std::uint16_t address = 0;
    std::uint32_t length = 0;  // bytes
    DataKind data_kind = DataKind::bytes;
    std::string_view text;  // "LD A,01h", "DEFB 01h,02h", "ORG 8000h"; lines apart by "\n\t"
    Label label;            // the label defined here; name empty for none
    std::span<const Reference> refs;  // to the label, where the disassembly has them
    std::string_view note;            // what bytes written as data would be as an instruction
    std::string_view block_comment;   // the comment of a block that begins here
    const Instruction* instruction = nullptr;  // code
};

using StatementSink = void (*)(void* context, const Statement& statement);

// Whether statements carry their text and note. A reader of kinds, lengths and labels alone
// leaves them out: no data is spelled then, and code only where the cache has not seen its
// bytes (whether the syntax can spell an instruction decides that it is code).
enum class Texts : std::uint8_t { written, left_out };

void for_each_statement(const Disassembly& disassembly, StatementSink sink, void* context,
                        Texts texts = Texts::written);

// Room for any name as usable_name takes it, with its offset.
inline constexpr std::size_t longest_label = 72;

// "name" or "name+offset" into buffer; gives the length (0 for a name longer than any that
// usable_name takes).
std::size_t spell_label(const Label& label, std::span<char, longest_label> buffer);

}  // namespace kiro::disasm
