// SPDX-License-Identifier: MIT
// kiro-disasm's command line: GNU-style short and long options and one input file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kiro/analysis.h"
#include "kiro/file_formats.h"
#include "kiro/format.h"

namespace kiro::disasm {

// automatic, then the library's formats in their order.
enum class InputFormat : std::uint8_t { automatic, binary, intel_hex, com, msxrom, sna, z80, tap };

constexpr InputFormat input_format(FileFormat format) {
    return static_cast<InputFormat>(static_cast<int>(format) + 1);
}
// The library's format of any but automatic.
constexpr FileFormat file_format(InputFormat format) {
    return static_cast<FileFormat>(static_cast<int>(format) - 1);
}
static_assert(input_format(FileFormat::intel_hex) == InputFormat::intel_hex);
static_assert(input_format(FileFormat::tap) == InputFormat::tap);

// The MSX megaROM mappers whose banks --mapper presets.
enum class Mapper : std::uint8_t { none, ascii8, ascii16, konami, konami_scc };

struct Options {
    InputFormat format = InputFormat::automatic;
    std::uint16_t origin = 0;
    bool origin_given = false;  // -g: places an MSX cartridge too
    std::vector<std::uint16_t> entries;
    std::vector<std::uint32_t> entry_banks;  // of each entry: BANK:ADDR's, or no_bank
    std::vector<InlineData> inline_data;
    std::vector<std::uint16_t> no_return;
    std::vector<std::uint32_t> inline_banks;     // of each inline routine, or no_bank
    std::vector<std::uint32_t> no_return_banks;  // of each noreturn routine, or no_bank
    bool vectors = false;
    std::uint32_t bank_size = 0;  // 0: no --bank-size
    std::optional<std::uint16_t> bank_window;
    std::vector<std::uint32_t> fixed_banks;
    Mapper mapper = Mapper::none;
    bool verbose = false;  // a summary of the analysis on standard error
    const char* blocks = nullptr;
    SyntaxName syntax = SyntaxName::pasmo;
    bool undocumented = false;
    Cpu cpu = Cpu::z80;
    std::vector<const char*> symbol_files;
    const char* write_symbols = nullptr;
    bool address = false;  // comments
    bool bytes = false;
    bool timing = false;
    bool xref = false;
    bool json = false;
    const char* output = nullptr;
    const char* input = nullptr;  // "-": standard input
    bool help = false;
    bool version = false;
};

// Reads the words after the command name into options; on a bad command line gives the
// message (without the program's name) and leaves options half filled.
bool parse_options(std::span<const char* const> arguments, Options& options, std::string& error);

// Whether the image is to be split into banks: --bank-size or --mapper.
constexpr bool banks_asked(const Options& options) {
    return options.bank_size != 0 || options.mapper != Mapper::none;
}

extern const char usage_text[];

}  // namespace kiro::disasm
