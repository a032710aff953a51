// SPDX-License-Identifier: MIT
// The steps of a run: every input is read, checked and analysed before any output begins.
#include "disasm/run.h"

#include <cstring>
#include <string>
#include <vector>

#include "disasm/analyse_image.h"
#include "disasm/block_file.h"
#include "disasm/files.h"
#include "disasm/options.h"
#include "disasm/symbol_file.h"
#include "disasm/writers.h"
#include "kiro/analysis.h"
#include "kiro/image.h"
#include "kiro/version.h"
#include "platform/system.h"

namespace kiro::disasm {
namespace {

constexpr int status_input = 1;
constexpr int status_usage = 2;

// Flat and large: static storage, touched only where used.
Image image;
Analysis analysis;

void say(std::string_view text, int fd) {
    [[maybe_unused]] const long ignored = system::write_bytes(fd, text.data(), text.size());
}

int complain(const std::string& message, int status) {
    say("kiro-disasm: " + message + "\n", 2);
    return status;
}

std::string hex4(std::uint16_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int k = 0; k < 4; ++k) text[3 - k] = digits[(value >> (4 * k)) & 0xF];
    return text;
}

std::string shown_name(const char* name) {
    return std::string_view(name) == "-" ? "standard input" : name;
}

std::string at_line(const char* name, std::uint32_t line) {
    std::string text = shown_name(name);
    if (line > 0) text.append(":").append(std::to_string(line));
    return text.append(": ");
}

int read_or_complain(const char* name, std::string& content) {
    if (const int error = read_whole_file(name, content))
        return complain(shown_name(name) + ": " + std::strerror(error), status_input);
    return 0;
}

int load_image(const Options& options, std::vector<std::uint16_t>& entries) {
    std::string content;
    if (const int status = read_or_complain(options.input, content)) return status;
    const bool hex = options.format == InputFormat::intel_hex ||
                     (options.format == InputFormat::automatic && looks_like_intel_hex(content));
    const LoadResult result =
        hex ? load_intel_hex(content, image)
            : load_binary({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()},
                          options.origin, image);
    if (!result.ok())
        return complain(at_line(options.input, result.line) + std::string(result.error),
                        status_input);
    if (result.start) entries.push_back(*result.start);
    bool any = false;
    for (const std::uint8_t present : image.present) any = any || present;
    if (!any) return complain(shown_name(options.input) + ": holds no bytes", status_input);
    return 0;
}

int write_everything(const Options& options, const Disassembly& disassembly) {
    static Output output;
    if (const int error = open_output(output, options.output))
        return complain(std::string(options.output) + ": " + std::strerror(error), status_input);
    if (options.json) {
        write_json_lines(disassembly, output);
    } else {
        const Comments comments{options.address, options.bytes, options.timing};
        write_source(disassembly, comments, shown_name(options.input), output);
    }
    if (options.write_symbols != nullptr) {
        static Output symbols;
        if (const int error = open_output(symbols, options.write_symbols)) {
            abandon_output(output);
            return complain(std::string(options.write_symbols) + ": " + std::strerror(error),
                            status_input);
        }
        write_symbol_file(disassembly, symbols);
        if (const int error = finish_output(symbols)) {
            abandon_output(output);
            return complain(std::string(options.write_symbols) + ": " + std::strerror(error),
                            status_input);
        }
    }
    if (const int error = finish_output(output)) {
        const std::string name = options.output != nullptr ? options.output : "standard output";
        return complain(name + ": " + std::strerror(error), status_input);
    }
    return 0;
}

}  // namespace

int run(std::span<const char* const> arguments) {
    Options options;
    std::string error;
    if (!parse_options(arguments, options, error))
        return complain(error + " (see kiro-disasm --help)", status_usage);
    if (options.help) return say(usage_text, 1), 0;
    if (options.version) return say("kiro-disasm " KIRO_VERSION_STRING "\n", 1), 0;

    std::vector<std::uint16_t> entries = options.entries;
    if (const int status = load_image(options, entries)) return status;
    for (const std::uint16_t entry : options.entries)
        if (!image.present[entry])
            return complain("entry point " + hex4(entry) + " lies outside the image", status_input);

    BlockList blocks;
    if (options.blocks != nullptr) {
        std::string content;
        TextError block_error;
        if (const int status = read_or_complain(options.blocks, content)) return status;
        if (!read_block_file(content, blocks, block_error))
            return complain(at_line(options.blocks, block_error.line) + block_error.reason,
                            status_input);
        entries.insert(entries.end(), blocks.entries.begin(), blocks.entries.end());
    }

    std::vector<NamedAddress> named;
    for (const char* file : options.symbol_files) {
        std::string content;
        TextError symbol_error;
        if (const int status = read_or_complain(file, content)) return status;
        if (!read_symbol_file(content, named, symbol_error))
            return complain(at_line(file, symbol_error.line) + symbol_error.reason, status_input);
    }
    const std::vector<Symbol> symbols = usable_symbols(named, image, entries);

    const ImageRequest request{
        .entries = entries,
        .blocks = blocks,
        .symbols = symbols,
        .set = options.undocumented ? InstructionSet::undocumented : InstructionSet::documented,
        .syntax = syntax_profile(options.syntax),
        .commented = options.address || options.bytes || options.timing};
    return write_everything(options, analyse_image(image, request, analysis));
}

}  // namespace kiro::disasm
