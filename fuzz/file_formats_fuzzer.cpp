// SPDX-License-Identifier: MIT
// Fuzzes the file formats' loaders and the analysis of what they give. Input: a mode byte
// (its value modulo 7: the format; bit 7: an origin of 8000 is given), then the file.
// What a load gives must hold: entries and labels inside the image, notes printable, and
// every byte written exactly once; a snapshot read with its pages gives all eight or none.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image/analysis_state.h"
#include "image/snapshot_registers.h"
#include "kiro/analysis.h"
#include "kiro/file_formats.h"
#include "source/file_contents.h"
#include "source/statements.h"
#include "statement_coverage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto image = std::make_unique<kiro::Image>();
    static const auto analysis = std::make_unique<kiro::Analysis>();
    if (size < 1) return 0;
    const auto format = static_cast<kiro::FileFormat>(data[0] % 7);
    const std::optional<std::uint16_t> origin =
        data[0] & 0x80 ? std::optional<std::uint16_t>(0x8000) : std::nullopt;
    *image = {};
    kiro::FileContents contents;
    const kiro::FileLoad loaded =
        kiro::load_file(format, {data + 1, size - 1}, origin, *image, contents);
    if (!loaded.ok()) {
        if (loaded.offset && *loaded.offset > size - 1) std::abort();
        return 0;
    }
    if (format == kiro::FileFormat::sna || format == kiro::FileFormat::z80) {
        // With its pages, as banks read it: the same load, and every page or none.
        static const auto paged = std::make_unique<kiro::Image>();
        *paged = {};
        kiro::FileContents page_contents;
        kiro::file_loaders::SpectrumPages pages;
        const kiro::file_loaders::Bytes file{data + 1, size - 1};
        const kiro::FileLoad again =
            format == kiro::FileFormat::sna
                ? kiro::file_loaders::load_sna(file, *paged, page_contents, &pages)
                : kiro::file_loaders::load_z80(file, *paged, page_contents, &pages);
        if (again.ok() && (!pages.bytes.empty() && pages.bytes.size() != 8 * 0x4000)) std::abort();
        if (again.ok() && pages.bytes.size() == 8 * 0x4000 && pages.paged > 7) std::abort();
    }
    for (const std::uint16_t entry : contents.entries)
        if (!image->present[entry]) std::abort();
    for (const kiro::FileLabel& label : contents.labels)
        if (!image->present[label.address] || label.name.empty()) std::abort();
    for (const std::string& note : contents.notes)
        for (const char c : note)
            if (c < 0x20 || c >= 0x7F) std::abort();

    kiro::disasm::BlockList blocks;
    kiro::disasm::add_file_blocks(contents, blocks);
    std::vector<kiro::disasm::NamedAddress> named;
    kiro::disasm::add_file_labels(contents, named);
    std::vector<kiro::Symbol> symbols;
    for (const auto& symbol : named) symbols.push_back({symbol.name, symbol.address});
    kiro::AnalysisOptions options;
    options.entries = contents.entries;
    options.blocks = blocks.blocks;
    options.symbols = symbols;
    kiro::analyse(*image, options, *analysis);
    const kiro::disasm::Disassembly disassembly{*image,
                                                *analysis,
                                                kiro::syntax_profile(kiro::SyntaxName::pasmo),
                                                16,
                                                blocks.blocks,
                                                blocks.comments,
                                                contents.notes};
    fuzz_check::check_statements(*image, disassembly);
    return 0;
}
