// SPDX-License-Identifier: MIT
// The steps of a run: every input is read, checked and analysed before any output begins.
#include "disasm/run.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "disasm/files.h"
#include "disasm/options.h"
#include "disasm/run_steps.h"
#include "image/analysis_state.h"
#include "image/references.h"
#include "kiro/analysis.h"
#include "kiro/file_formats.h"
#include "kiro/image.h"
#include "kiro/version.h"
#include "platform/output_file.h"
#include "platform/system.h"
#include "source/address_text.h"
#include "source/analyse_image.h"
#include "source/block_file.h"
#include "source/file_contents.h"
#include "source/symbol_file.h"
#include "source/writers.h"

namespace kiro::disasm {
namespace {

// Flat and large: static storage, touched only where used.
Image image;
// Handed to analyse_image, then read by analysis_summary and find_references. Being static, it
// carries over from one run in a process to the next, as image does.
Analysis analysis;

}  // namespace

void say(std::string_view text, int fd) {
    [[maybe_unused]] const long ignored =
        platform::system::write_bytes(fd, text.data(), text.size());
}

// Gives status back unchanged, so a caller can report a failure and return its exit status in one
// statement.
int complain(const std::string& message, int status) {
    say("kiro-disasm: " + message + "\n", 2);
    return status;
}

std::string shown_name(const char* name) {
    return std::string_view(name) == "-" ? "standard input" : name;
}

// Null is what options.output holds without -o, so it means standard output here; shown_name takes
// no null.
std::string shown_output(const char* name) {
    return name == nullptr || std::string_view(name) == "-" ? "standard output" : name;
}

// Finds out which files the outputs would replace before any input is read, so that
// read_or_complain can compare them. Slot 0 is the main output and slot 1 the symbol file. An
// empty name marks a slot with nothing to compare, whose id is not to be used.
Outputs existing_outputs(const Options& options) {
    Outputs outputs;
    const char* const names[] = {options.output, options.write_symbols};
    for (int k = 0; k < 2; ++k) {
        // Without --write-symbols there is no second output, whereas a missing -o still means
        // standard output, which may itself be redirected to a regular file.
        if (k == 1 && names[k] == nullptr) continue;
        std::string path;
        int descriptor = 1;  // standard output
        const platform::system::PathKind kind =
            names[k] == nullptr || std::string_view(names[k]) == "-"
                ? platform::system::PathKind::descriptor
                : platform::system::output_path(names[k], path, descriptor);
        // A descriptor is looked up by its number and a regular file by its path. For any other
        // kind, or where no identity can be had, the name stays empty.
        const bool regular = kind == platform::system::PathKind::descriptor
                                 ? platform::system::regular_file_id(descriptor, outputs.ids[k])
                                 : kind == platform::system::PathKind::regular &&
                                       platform::system::name_id(path.c_str(), outputs.ids[k]);
        if (regular) outputs.names[k] = shown_output(names[k]);
    }
    return outputs;
}

// The lists come as arguments and not from options, because run adds the entries of the input and
// of the block file to those of -e.
ImageRequest image_request(const Options& options, std::span<const std::uint16_t> entries,
                           const BlockList& blocks, std::span<const Symbol> symbols,
                           std::span<const InlineData> inline_data,
                           std::span<const std::uint16_t> no_return,
                           std::span<const std::string> notes) {
    // commented covers the three options that comment lines; --xref, which comments labels, is not
    // counted.
    return {.entries = entries,
            .blocks = blocks,
            .symbols = symbols,
            .set = options.undocumented ? InstructionSet::undocumented : InstructionSet::documented,
            .cpu = options.cpu,
            .syntax = syntax_profile(options.syntax),
            .commented = options.address || options.bytes || options.timing,
            .inline_data = inline_data,
            .no_return = no_return,
            .vectors = options.vectors,
            .notes = notes};
}

std::string at_line(const char* name, std::uint32_t line) {
    std::string text = shown_name(name);
    if (line > 0) text.append(":").append(std::to_string(line));
    return text.append(": ");
}

// Far more than any block or symbol file for a 64 KiB image, and a bound on what is read of
// one that never ends.
constexpr std::size_t longest_text_file = std::size_t{32} << 20;

// Returns 0, or an exit status whose message has already been written. The read comes first
// because it also yields the identity, and files are compared by identity, so an output spelled
// differently from the input is still recognised.
int read_or_complain(const char* name, std::string& content, std::size_t limit,
                     const Outputs& outputs) {
    platform::system::FileId id;
    if (const int error = read_whole_file(name, content, limit, id))
        return complain(shown_name(name) + ": " + std::strerror(error), status_input);
    for (int k = 0; k < 2; ++k)
        if (!outputs.names[k].empty() && outputs.ids[k] == id)
            return complain("output " + outputs.names[k] + " is the input " + shown_name(name) +
                                " (see kiro-disasm --help)",
                            status_usage);
    return 0;
}

int read_text_file(const char* name, std::string& content, const Outputs& outputs) {
    if (const int status = read_or_complain(name, content, longest_text_file, outputs))
        return status;
    // The read stops one byte past the limit, so a file of exactly 32 MiB passes and any longer
    // one shows here.
    if (content.size() > longest_text_file)
        return complain(shown_name(name) + ": longer than 32 MiB", status_input);
    return 0;
}

namespace {

// Every entry point holds a byte, from -e, a start record or a block file alike; where names
// the file (and line) it came from, "" for the command line.
int check_entry(std::uint16_t entry, const std::string& where) {
    const std::string refusal = entry_refusal(image, entry);
    return refusal.empty() ? 0 : complain(where + refusal, status_input);
}

// A file of the library's other formats, named or told; none for a binary or Intel HEX.
std::optional<FileFormat> other_format(const Options& options, std::string_view content) {
    // file_format subtracts 1 from the enum and has no answer for automatic, so that case must go
    // to the detection, which gets the name as well as the bytes.
    const FileFormat format =
        options.format == InputFormat::automatic
            ? detect_file_format(
                  {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()},
                  options.input)
            : file_format(options.format);
    // load_image loads these two itself and, for automatic, tells them apart there.
    if (format == FileFormat::binary || format == FileFormat::intel_hex) return std::nullopt;
    return format;
}

int load_other_format(FileFormat format, const Options& options, std::string_view content,
                      FileContents& contents) {
    // Without -g the 0 in options.origin is only a default, so the loader is told that no origin
    // was chosen.
    const std::optional<std::uint16_t> origin =
        options.origin_given ? std::optional(options.origin) : std::nullopt;
    const FileLoad loaded =
        load_file(format, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()},
                  origin, image, contents);
    if (loaded.ok()) return 0;
    std::string where = shown_name(options.input) + ": ";
    if (loaded.offset) where += "offset " + std::to_string(*loaded.offset) + ": ";
    return complain(where + loaded.error, status_input);
}

// What is read of an input is bounded by what it can place: a binary past its limit, and a
// HEX text or a file of another format past longest_intel_hex, are refused from what was
// read up to there.
int load_image(const Options& options, const Outputs& outputs, std::vector<std::uint16_t>& entries,
               FileContents& contents, std::string& content) {
    // A caller may run more than once in a process (the web module does): no byte of an
    // earlier input stays.
    std::memset(image.present, 0, sizeof image.present);
    // For a 64 KiB image and origin 0xF000 a binary may have 4096 bytes. With automatic the kind
    // is not known before the content is read, so the HEX limit applies.
    const std::size_t limit =
        options.format == InputFormat::binary ? image_size - options.origin : longest_intel_hex;
    if (const int status = read_or_complain(options.input, content, limit, outputs)) return status;
    std::optional<std::uint16_t> start;
    if (const std::optional<FileFormat> format = other_format(options, content)) {
        // Refused before the loader sees it, since content was cut off one byte past the limit and
        // is not the whole file.
        if (content.size() > longest_intel_hex)
            return complain(shown_name(options.input) + ": longer than 2 MiB", status_input);
        if (const int status = load_other_format(*format, options, content, contents))
            return status;
        entries.insert(entries.end(), contents.entries.begin(), contents.entries.end());
    } else {
        // other_format has ruled out the other kinds, so only automatic still needs a look at the
        // content.
        const bool hex =
            options.format == InputFormat::intel_hex ||
            (options.format == InputFormat::automatic && looks_like_intel_hex(content));
        const LoadResult result =
            hex ? load_intel_hex(content, image)
                : load_binary(
                      {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()},
                      options.origin, image);
        if (!result.ok())
            return complain(at_line(options.input, result.line) + std::string(result.error),
                            status_input);
        start = result.start;
    }
    // A load can succeed and still place nothing; such an image is refused here, before the
    // entries are checked against it.
    bool any = false;
    for (const std::uint8_t present : image.present) any = any || present;
    if (!any) return complain(shown_name(options.input) + ": holds no bytes", status_input);
    // An address in a bank is checked by the run over banks, where there are any.
    const auto in_banks = [](const std::vector<std::uint32_t>& banks) {
        return std::any_of(banks.begin(), banks.end(),
                           [](std::uint32_t bank) { return bank != no_bank; });
    };
    // With --bank-size or --mapper, run has gone to run_banks before this, so only the input
    // itself can still hold banks. That takes its content to tell, so the check stands after the
    // load.
    if ((in_banks(options.entry_banks) || in_banks(options.inline_banks) ||
         in_banks(options.no_return_banks)) &&
        !holds_spectrum_pages(options, content))
        return complain(
            "BANK:ADDR, but no banks (--bank-size or --mapper) (see kiro-disasm --help)",
            status_usage);
    // Waits until the image is filled, because an entry has to stand on a loaded byte.
    for (std::size_t k = 0; k < options.entries.size(); ++k)
        if (options.entry_banks[k] == no_bank)
            if (const int status = check_entry(options.entries[k], "")) return status;
    if (!start) return 0;
    // The start address joins the entries of -e, but a refusal names the input file, as that is
    // where it came from.
    entries.push_back(*start);
    return check_entry(*start, at_line(options.input, 0));
}

// The main output is filled first but finished last. If the symbol file then cannot be opened or
// finished, the main output is abandoned and does not appear without its symbols.
int write_everything(const Options& options, const Disassembly& disassembly) {
    static platform::OutputFile output;
    if (const int error = platform::open_output_file(output, options.output))
        return complain(platform::output_failure(output, shown_output(options.output), error),
                        status_input);
    if (options.json) {
        write_json_lines(disassembly, output.buffer);
    } else {
        const Comments comments{options.address, options.bytes, options.timing, options.xref};
        const std::string shown = shown_name(options.input);
        // A descriptor or device has no file name of its own to give the rebuild commands.
        const SourceNames names{shown, options.input,
                                output.temporary.empty() ? "" : options.output};
        write_source(disassembly, comments, names, output.buffer);
    }
    if (options.write_symbols != nullptr) {
        static platform::OutputFile symbols;
        const std::string name = shown_output(options.write_symbols);
        // error stays 0 only if opening and finishing both succeed, so the branch below serves
        // either failure.
        int error = platform::open_output_file(symbols, options.write_symbols);
        if (error == 0) {
            write_symbol_file(disassembly, options.xref, symbols.buffer);
            error = platform::finish_output_file(symbols);
        }
        if (error != 0) {
            platform::abandon_output_file(output);
            return complain(platform::output_failure(symbols, name, error), status_input);
        }
    }
    if (const int error = platform::finish_output_file(output))
        return complain(platform::output_failure(output, shown_output(options.output), error),
                        status_input);
    return 0;
}

}  // namespace

// The image comes first, then the block file, whose entries are checked against it, then the
// symbol files, and last the analysis and the writing. A helper that fails has already written its
// message, so its status is returned as it stands. Runs over banks leave for run_banks at two
// points: before the input is read where an option asks for them, and after it where the content
// shows them.
int run(std::span<const char* const> arguments) {
    Options options;
    std::string error;
    if (!parse_options(arguments, options, error))
        return complain(error + " (see kiro-disasm --help)", status_usage);
    // Both leave before anything looks at options.input, which may be null with them.
    if (options.help) return say(usage_text, 1), 0;
    if (options.version) return say("kiro-disasm " KIRO_VERSION_STRING "\n", 1), 0;

    const Outputs outputs = existing_outputs(options);
    if (banks_asked(options)) return run_banks(options, outputs);
    std::vector<std::uint16_t> entries = options.entries;
    FileContents contents;
    // Kept after the load so that it can be moved into run_banks for a snapshot with pages, as
    // standard input may not be readable twice.
    std::string content;
    if (const int status = load_image(options, outputs, entries, contents, content)) return status;
    // A 128K snapshot's source is one a page, but where JSON of the CPU's view is asked for.
    if (!options.json && holds_spectrum_pages(options, content))
        return run_banks(options, outputs, std::move(content));

    BlockList blocks;
    // The input's own blocks go into the same list that the block file is read into afterwards.
    add_file_blocks(contents, blocks);
    if (options.blocks != nullptr) {
        std::string content;
        TextError block_error;
        if (const int status = read_text_file(options.blocks, content, outputs)) return status;
        if (!read_block_file(content, blocks, block_error))
            return complain(at_line(options.blocks, block_error.line) + block_error.reason,
                            status_input);
        // entry_lines runs in parallel to entries, so a refused entry is reported with its line in
        // the block file.
        for (std::size_t k = 0; k < blocks.entries.size(); ++k) {
            const std::string where = at_line(options.blocks, blocks.entry_lines[k]);
            if (const int status = check_entry(blocks.entries[k], where)) return status;
            entries.push_back(blocks.entries[k]);
        }
    }

    std::vector<NamedAddress> named;
    for (const char* file : options.symbol_files) {
        std::string content;
        TextError symbol_error;
        if (const int status = read_text_file(file, content, outputs)) return status;
        if (!read_symbol_file(content, named, symbol_error))
            return complain(at_line(file, symbol_error.line) + symbol_error.reason, status_input);
    }
    // The input's own labels are added after the names from the symbol files, which stand in the
    // order of the command line.
    add_file_labels(contents, named);
    // Needs the final entries, so it must follow the block file, which may add some.
    const std::vector<Symbol> symbols = usable_symbols(named, image, entries);

    // image_request takes views of these vectors, so they must not grow or go away while the
    // request is in use.
    const ImageRequest request = image_request(
        options, entries, blocks, symbols, options.inline_data, options.no_return, contents.notes);
    Disassembly disassembly = analyse_image(image, request, analysis);
    if (options.verbose) say(analysis_summary(image, analysis), 2);
    // Declared outside the condition so that it lives through write_everything; it stays empty
    // unless --json or --xref was given.
    std::vector<Reference> references;
    if (options.json || options.xref) references = find_references(image, analysis);
    disassembly.references = references;
    return write_everything(options, disassembly);
}

}  // namespace kiro::disasm
