// SPDX-License-Identifier: MIT
// Fuzzes the image loaders, the block file, the analysis with its tracing rules and the
// statements written from it. Input: a mode byte (bit 0: Intel HEX, else a binary; bit 1:
// the undocumented set; bits 2-4: how many entry points; bits 5-7: how many blocks), two
// bytes per entry point, five per block (kind, first, last), then the file; the syntax
// follows from the size. A block's kind byte: bit 7, inline data after calls of first (bits
// 0-1 of last's low byte the kind, the high byte the count); bit 6, first does not return;
// bit 5, the vectors traced; else a block of kind byte % 5. The file is read as a block file
// too, and used where it reads. A HEX file that begins with ':' is read as it stands; any other
// is records in binary (count, address high and low, type, data), written out as lines with
// their checksums, so that every record type and address is reached. The CPU follows from the
// size too, where the syntax spells it (else the Z80, or the 8085 for intel). Every run loads
// the file as HEX, whatever the mode. Every byte of the image must be written
// exactly once, a fill's bytes must all be one, the references a label carries must be to
// it, and a HEX text that loads bytes must look like HEX. The file is read as banks read
// HEX and block files too, and a third of the runs give the labels a bank's prefix.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/analysis_state.h"
#include "image/file_loaders.h"
#include "kiro/analysis.h"
#include "kiro/image.h"
#include "source/block_file.h"
#include "source/statements.h"
#include "statement_coverage.h"

namespace {

std::uint16_t word(const std::uint8_t* data) {
    return static_cast<std::uint16_t>(data[0] << 8 | data[1]);
}

// Records in binary as Intel HEX text; a record cut short by the end keeps what is there.
const std::string& records_as_text(const std::uint8_t* data, std::size_t size) {
    static std::string text;
    static constexpr char digits[] = "0123456789ABCDEF";
    text.clear();
    for (std::size_t at = 0; at < size;) {
        const std::size_t fields = size - at < 4 ? size - at : 4;
        std::uint8_t record[4 + 255] = {};
        for (std::size_t k = 0; k < fields; ++k) record[k] = data[at + k];
        at += fields;
        const std::size_t count = record[0] < size - at ? record[0] : size - at;
        record[0] = static_cast<std::uint8_t>(count);
        for (std::size_t k = 0; k < count; ++k) record[4 + k] = data[at + k];
        at += count;
        unsigned sum = 0;
        text += ':';
        for (std::size_t k = 0; k < 4 + count; ++k) {
            sum += record[k];
            text += digits[record[k] >> 4];
            text += digits[record[k] & 0xF];
        }
        text += digits[(-sum >> 4) & 0xF];
        text += digits[-sum & 0xF];
        text += '\n';
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto image = std::make_unique<kiro::Image>();
    static const auto analysis = std::make_unique<kiro::Analysis>();
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    const std::size_t entry_count = (mode >> 2) & 7;
    const std::size_t block_count = mode >> 5;
    const std::size_t header = 1 + 2 * entry_count + 5 * block_count;
    if (size < header) return 0;
    std::vector<std::uint16_t> entries;
    for (std::size_t k = 0; k < entry_count; ++k) entries.push_back(word(data + 1 + 2 * k));
    const std::uint8_t* file = data + header;
    const std::size_t file_size = size - header;
    kiro::disasm::BlockList list;
    kiro::disasm::TextError error;
    if (!kiro::disasm::read_block_file({reinterpret_cast<const char*>(file), file_size}, list,
                                       error))
        list = {};
    {
        kiro::disasm::BlockList banked;
        if (kiro::disasm::read_block_file({reinterpret_cast<const char*>(file), file_size}, banked,
                                          error, true) &&
            (banked.block_banks.size() != banked.blocks.size() ||
             banked.entry_banks.size() != banked.entries.size()))
            std::abort();
    }
    std::vector<kiro::Block>& blocks = list.blocks;
    bool vectors = false;
    for (std::size_t k = 0; k < block_count; ++k) {
        const std::uint8_t* at = data + 1 + 2 * entry_count + 5 * k;
        if (at[0] & 0x80) {
            const auto kind = static_cast<kiro::InlineKind>(at[4] % 3);
            list.inline_data.push_back({word(at + 1), kind, static_cast<std::uint8_t>(at[3] | 1)});
        } else if (at[0] & 0x40) {
            list.no_return.push_back(word(at + 1));
        } else if (at[0] & 0x20) {
            vectors = true;
        } else {
            blocks.push_back({static_cast<kiro::BlockKind>(at[0] % 5), word(at + 1), word(at + 3)});
        }
    }
    entries.insert(entries.end(), list.entries.begin(), list.entries.end());
    const std::string_view text =
        file_size > 0 && file[0] == ':'
            ? std::string_view(reinterpret_cast<const char*>(file), file_size)
            : std::string_view(records_as_text(file, file_size));
    // Every run reads the file as HEX, whatever the mode: the loader costs little beside the
    // analysis, and so every input tries it.
    *image = {};
    kiro::LoadResult result = kiro::load_intel_hex(text, *image);
    if (result.ok() && !kiro::looks_like_intel_hex(text))
        for (const std::uint8_t present : image->present)
            if (present) std::abort();
    {
        // Past FFFF, as banks read it, never past its limit.
        static std::vector<std::uint8_t> bytes, present;
        bytes.clear();
        present.clear();
        constexpr std::size_t limit = std::size_t{1} << 20;
        kiro::file_loaders::load_long_intel_hex(text, bytes, present, limit);
        if (bytes.size() > limit || present.size() != bytes.size()) std::abort();
    }
    if (!(mode & 1)) {
        *image = {};
        result =
            kiro::load_binary({file, file_size}, static_cast<std::uint16_t>(file_size * 7), *image);
    }
    if (!result.ok()) return 0;
    if (result.start) entries.push_back(*result.start);
    kiro::AnalysisOptions options;
    options.entries = entries;
    options.blocks = blocks;
    options.set = mode & 2 ? kiro::InstructionSet::undocumented : kiro::InstructionSet::documented;
    // A CPU that the syntax cannot spell gives way to the Z80, or for intel to the 8085.
    const auto syntax = static_cast<kiro::SyntaxName>(1 + size % 5);
    const kiro::Syntax& profile = kiro::syntax_profile(syntax);
    const kiro::Cpu cpu = kiro::cpu_of(static_cast<int>(size / 5 % 6));
    options.cpu = kiro::spells(profile, cpu)              ? cpu
                  : kiro::spells(profile, kiro::Cpu::z80) ? kiro::Cpu::z80
                                                          : kiro::Cpu::i8085;
    options.inline_data = list.inline_data;
    options.no_return = list.no_return;
    options.vectors = vectors;
    // A bank's names: the made-up ones with its prefix, as long as a label may be.
    analysis->made_up_prefix = size % 3 == 0 ? "B0103_" : "";
    kiro::analyse(*image, options, *analysis);
    // A comment at each block's first address, in address order as the block file gives them.
    std::vector<kiro::disasm::BlockComment> comments;
    for (const kiro::Block& block : blocks) comments.push_back({block.first, "a block"});
    std::sort(comments.begin(), comments.end(),
              [](const auto& a, const auto& b) { return a.address < b.address; });
    comments.erase(std::unique(comments.begin(), comments.end(),
                               [](const auto& a, const auto& b) { return a.address == b.address; }),
                   comments.end());
    const std::vector<kiro::Reference> references =
        kiro::disasm::find_references(*image, *analysis);
    // Every jump left unfollowed is code that tracing reached.
    for (const std::uint16_t jump : kiro::unresolved_jumps(*analysis))
        if (analysis->item[jump] != kiro::Item::code) std::abort();
    const kiro::disasm::Disassembly disassembly{*image, *analysis, profile, 16,
                                                blocks, comments,  {},      references};
    fuzz_check::check_statements(*image, disassembly);
    return 0;
}
