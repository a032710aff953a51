// SPDX-License-Identifier: MIT
// kiro.Image, kiro.disassemble, kiro.InputError and kiro.HexError, and the analysis of an
// image from kiro.disassemble's arguments, which kiro.analyse keeps.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kiro/analysis.h"
#include "kiro/format.h"
#include "kiro/image.h"
#include "source/block_file.h"
#include "source/file_contents.h"
#include "source/statements.h"
#include "source/symbol_names.h"
#include "source/writers.h"

namespace kiro_python {

void add_image_functions(pybind11::module_& module);

struct PythonImage {
    std::unique_ptr<kiro::Image> image = std::make_unique<kiro::Image>();
    std::optional<std::uint16_t> start;
    std::string name;
    kiro::FileContents contents;  // of Image.from_file: entries, names, header blocks, notes
};

// What kiro.disassemble and kiro.analyse take beside the image, as Python gives it.
struct AnalysisArguments {
    pybind11::handle entries;
    pybind11::handle blocks;
    pybind11::handle symbols;
    pybind11::handle inline_data;
    pybind11::handle no_return;
    bool undocumented = false;
    std::string cpu = "z80";
    bool vectors = false;
    std::optional<std::string> name;
};

// An analysed image with all that the analysis and its writers view: the symbols' names,
// the blocks and their comments. Never moved once analysed.
struct HeldAnalysis {
    std::string shown;  // the input's name in the source's header
    std::vector<std::uint16_t> entries;
    kiro::disasm::BlockList blocks;
    std::vector<kiro::disasm::NamedAddress> named;
    std::vector<kiro::Symbol> symbols;
    std::vector<kiro::InlineData> inline_data;
    std::vector<std::uint16_t> no_return;
    std::unique_ptr<kiro::Analysis> analysis = std::make_unique<kiro::Analysis>();
    std::optional<std::vector<kiro::Reference>> references;  // found when first wanted
};

// Reads the arguments as kiro-disasm reads its options and analyses image, without the GIL;
// raises as the program fails.
std::unique_ptr<HeldAnalysis> analyse_arguments(const PythonImage& image,
                                                const AnalysisArguments& arguments);

// The references of the analysis, found once.
const std::vector<kiro::Reference>& references_of(const PythonImage& image, HeldAnalysis& held);

// What the writers take: the held analysis in syntax, with rows of row_bytes.
kiro::disasm::Disassembly disassembly_of(const PythonImage& image, const HeldAnalysis& held,
                                         const kiro::Syntax& syntax, std::size_t row_bytes);

enum class Output : std::uint8_t { source, json, symbol_file };

// The text kiro-disasm writes of the analysis, written without the GIL; ValueError for a
// syntax that source is not written in or that cannot spell the analysis's CPU.
std::string write_output(const PythonImage& image, HeldAnalysis& held, Output output,
                         const std::string& syntax, kiro::disasm::Comments comments);

// The runs of addresses that image holds, as half-open ranges.
pybind11::tuple regions(const PythonImage& image);

}  // namespace kiro_python
