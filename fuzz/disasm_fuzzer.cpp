// SPDX-License-Identifier: MIT
// Fuzzes the image loaders, the analysis and the statements written from it. Input: a
// mode byte (bit 0: Intel HEX, else a binary; bit 1: the undocumented set; bits 2-4: how
// many entry points; bits 5-7: how many blocks), two bytes per entry point, five per block
// (kind, first, last), then the file. Every byte of the image must be written exactly once.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "disasm/statements.h"
#include "kiro/analysis.h"
#include "kiro/image.h"

namespace {

struct Coverage {
    std::uint8_t times[kiro::image_size] = {};
};

void count(void* context, const kiro::disasm::Statement& statement) {
    if (statement.kind == kiro::disasm::StatementKind::origin) return;
    if (statement.length == 0) std::abort();
    auto& coverage = *static_cast<Coverage*>(context);
    for (std::size_t k = 0; k < statement.length; ++k) {
        const std::size_t address = statement.address + k;
        if (address >= kiro::image_size || ++coverage.times[address] > 1) std::abort();
    }
}

std::uint16_t word(const std::uint8_t* data) {
    return static_cast<std::uint16_t>(data[0] << 8 | data[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto image = std::make_unique<kiro::Image>();
    static const auto analysis = std::make_unique<kiro::Analysis>();
    static const auto coverage = std::make_unique<Coverage>();
    if (size < 1) return 0;
    const std::uint8_t mode = data[0];
    const std::size_t entry_count = (mode >> 2) & 7;
    const std::size_t block_count = mode >> 5;
    const std::size_t header = 1 + 2 * entry_count + 5 * block_count;
    if (size < header) return 0;
    std::vector<std::uint16_t> entries;
    for (std::size_t k = 0; k < entry_count; ++k) entries.push_back(word(data + 1 + 2 * k));
    std::vector<kiro::Block> blocks;
    for (std::size_t k = 0; k < block_count; ++k) {
        const std::uint8_t* at = data + 1 + 2 * entry_count + 5 * k;
        blocks.push_back({static_cast<kiro::BlockKind>(at[0] & 3), word(at + 1), word(at + 3)});
    }
    *image = {};
    const std::uint8_t* file = data + header;
    const std::size_t file_size = size - header;
    const kiro::LoadResult result =
        mode & 1 ? kiro::load_intel_hex({reinterpret_cast<const char*>(file), file_size}, *image)
                 : kiro::load_binary({file, file_size}, static_cast<std::uint16_t>(file_size * 7),
                                     *image);
    if (!result.ok()) return 0;
    if (result.start) entries.push_back(*result.start);
    kiro::AnalysisOptions options;
    options.entries = entries;
    options.blocks = blocks;
    options.set = mode & 2 ? kiro::InstructionSet::undocumented : kiro::InstructionSet::documented;
    kiro::analyse(*image, options, *analysis);
    *coverage = {};
    const kiro::disasm::Disassembly disassembly{
        *image, *analysis, kiro::syntax_profile(kiro::SyntaxName::gas), 16, {}};
    kiro::disasm::for_each_statement(disassembly, count, coverage.get());
    for (std::size_t address = 0; address < kiro::image_size; ++address)
        if (coverage->times[address] != image->present[address]) std::abort();
    return 0;
}
