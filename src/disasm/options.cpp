// SPDX-License-Identifier: MIT
// Parsing kiro-disasm's options as getopt_long does: -xVALUE, -x VALUE, bundled flags,
// --name=VALUE, --name VALUE, unambiguous abbreviations of long names, and "--".
#include "disasm/options.h"

#include <optional>
#include <string_view>
#include <utility>

#include "decoder/cpu_names.h"
#include "kiro/file_formats.h"
#include "source/address_text.h"

namespace kiro::disasm {
namespace {

enum class Id {
    format,
    origin,
    entry,
    inline_data,
    no_return,
    vectors,
    verbose,
    blocks,
    syntax,
    undocumented,
    cpu,
    symbols,
    write_symbols,
    address,
    bytes,
    timing,
    xref,
    json,
    output,
    help,
    version
};

struct OptionForm {
    Id id;
    char short_name;  // '\0' for none
    std::string_view long_name;
    bool takes_value;
};

constexpr OptionForm option_forms[] = {
    {Id::format, 'f', "format", true},
    {Id::origin, 'g', "origin", true},
    {Id::entry, 'e', "entry", true},
    {Id::inline_data, '\0', "inline", true},
    {Id::no_return, '\0', "noreturn", true},
    {Id::vectors, '\0', "vectors", false},
    {Id::verbose, 'v', "verbose", false},
    {Id::blocks, 'b', "blocks", true},
    {Id::syntax, 's', "syntax", true},
    {Id::undocumented, 'u', "undocumented", false},
    {Id::cpu, '\0', "cpu", true},
    {Id::symbols, 'S', "symbols", true},
    {Id::write_symbols, '\0', "write-symbols", true},
    {Id::address, 'a', "address", false},
    {Id::bytes, 't', "bytes", false},
    {Id::timing, '\0', "timing", false},
    {Id::xref, '\0', "xref", false},
    {Id::json, '\0', "json", false},
    {Id::output, 'o', "output", true},
    {Id::help, '\0', "help", false},
    {Id::version, '\0', "version", false},
};

const OptionForm* short_option(char name) {
    for (const OptionForm& form : option_forms)
        if (form.short_name == name) return &form;
    return nullptr;
}

// The long option that name is, or abbreviates alone; error says which when none.
const OptionForm* long_option(std::string_view name, std::string& error) {
    const OptionForm* found = nullptr;
    int matches = 0;
    for (const OptionForm& form : option_forms) {
        if (form.long_name == name) return &form;
        if (form.long_name.starts_with(name)) {
            found = &form;
            ++matches;
        }
    }
    if (matches == 1) return found;
    error = std::string(matches == 0 ? "unrecognized option '--" : "ambiguous option '--") +
            std::string(name) + "'";
    return nullptr;
}

constexpr std::pair<std::string_view, SyntaxName> syntax_names[] = {
    {"pasmo", SyntaxName::pasmo}, {"z80asm", SyntaxName::z80asm}, {"sdas", SyntaxName::sdas},
    {"gas", SyntaxName::gas},     {"intel", SyntaxName::intel},
};

bool choose_cpu(std::string_view text, Options& options, std::string& error) {
    if (const std::optional<Cpu> cpu = cpu_named(text)) {
        options.cpu = *cpu;
        return true;
    }
    error = "unknown CPU '" + std::string(text) + "' (" + cpu_choices() + ")";
    return false;
}

// "" where the syntax spells the CPU, else why not and which syntaxes do.
std::string cpu_refusal(const Options& options) {
    if (spells(syntax_profile(options.syntax), options.cpu)) return {};
    std::string_view syntax_name;
    std::string others;
    for (const auto& [name, syntax] : syntax_names) {
        if (syntax == options.syntax) syntax_name = name;
        if (!spells(syntax_profile(syntax), options.cpu)) continue;
        others += (others.empty() ? "" : " or ") + std::string(name);
    }
    return "syntax '" + std::string(syntax_name) + "' cannot spell the " +
           std::string(cpu_name(options.cpu)) + " (" + others + " can)";
}

std::string shown(const OptionForm& form) {
    return form.long_name.empty() ? std::string("-") + form.short_name
                                  : "--" + std::string(form.long_name);
}

bool apply(const OptionForm& form, const char* value, Options& options, std::string& error) {
    const std::string_view text = value != nullptr ? value : "";
    const auto address = [&](std::uint16_t& into) {
        const std::optional<std::uint16_t> parsed = parse_address(text);
        if (!parsed) {
            error = "bad address '" + std::string(text) + "' for " + shown(form);
            return false;
        }
        into = *parsed;
        return true;
    };
    switch (form.id) {
        case Id::format:
            if (text == "auto") return options.format = InputFormat::automatic, true;
            if (const std::optional<FileFormat> named = file_format_named(text))
                return options.format = input_format(*named), true;
            error = "unknown format '" + std::string(text) +
                    "' (auto, binary, ihex, com, msxrom, sna, z80 or tap)";
            return false;
        case Id::origin: return options.origin_given = true, address(options.origin);
        case Id::entry: {
            std::uint16_t entry = 0;
            if (!address(entry)) return false;
            options.entries.push_back(entry);
            return true;
        }
        case Id::inline_data: {
            const std::size_t colon = text.find(':');
            std::optional<InlineData> data;
            if (colon != std::string_view::npos) data = parse_inline_extent(text.substr(colon + 1));
            const std::optional<std::uint16_t> routine = parse_address(text.substr(0, colon));
            if (!routine || !data) {
                error = "bad inline data '" + std::string(text) + "' for --inline (ADDR:EXTENT, " +
                        std::string(inline_extent_error + 1);
                return false;
            }
            data->routine = *routine;
            options.inline_data.push_back(*data);
            return true;
        }
        case Id::no_return: {
            std::uint16_t routine = 0;
            if (!address(routine)) return false;
            options.no_return.push_back(routine);
            return true;
        }
        case Id::vectors: options.vectors = true; return true;
        case Id::verbose: options.verbose = true; return true;
        case Id::blocks: options.blocks = value; return true;
        case Id::syntax: {
            const std::optional<SyntaxName> name = syntax_named(text);
            if (!name || *name == SyntaxName::classic) {
                error = "unknown syntax '" + std::string(text) +
                        "' (pasmo, z80asm, sdas, gas or intel)";
                return false;
            }
            options.syntax = *name;
            return true;
        }
        case Id::undocumented: options.undocumented = true; return true;
        case Id::cpu: return choose_cpu(text, options, error);
        case Id::symbols: options.symbol_files.push_back(value); return true;
        case Id::write_symbols: options.write_symbols = value; return true;
        case Id::address: options.address = true; return true;
        case Id::bytes: options.bytes = true; return true;
        case Id::timing: options.timing = true; return true;
        case Id::xref: options.xref = true; return true;
        case Id::json: options.json = true; return true;
        case Id::output: options.output = value; return true;
        case Id::help: options.help = true; return true;
        case Id::version: options.version = true; return true;
    }
    return true;
}

}  // namespace

bool parse_options(std::span<const char* const> arguments, Options& options, std::string& error) {
    bool options_end = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string_view word = arguments[k];
        const auto next_value = [&](const OptionForm& form) -> const char* {
            if (k + 1 < arguments.size()) return arguments[++k];
            error = "option '" + shown(form) + "' needs a value";
            return nullptr;
        };
        if (options_end || word == "-" || !word.starts_with('-')) {
            if (options.input != nullptr) {
                error = "one input file only, not also '" + std::string(word) + "'";
                return false;
            }
            options.input = arguments[k];
        } else if (word == "--") {
            options_end = true;
        } else if (word.starts_with("--")) {
            const std::size_t equals = word.find('=');
            const OptionForm* form = long_option(word.substr(2, equals - 2), error);
            if (form == nullptr) return false;
            const char* value = nullptr;
            if (equals != std::string_view::npos) {
                if (!form->takes_value) {
                    error = "option '" + shown(*form) + "' takes no value";
                    return false;
                }
                value = arguments[k] + equals + 1;
            } else if (form->takes_value && (value = next_value(*form)) == nullptr) {
                return false;
            }
            if (!apply(*form, value, options, error)) return false;
        } else {
            for (std::size_t at = 1; at < word.size(); ++at) {
                const OptionForm* form = short_option(word[at]);
                if (form == nullptr) {
                    error = std::string("invalid option '-") + word[at] + "'";
                    return false;
                }
                const char* value = nullptr;
                if (form->takes_value) {
                    value = at + 1 < word.size() ? arguments[k] + at + 1 : next_value(*form);
                    if (value == nullptr) return false;
                    at = word.size();
                }
                if (!apply(*form, value, options, error)) return false;
            }
        }
    }
    if (options.help || options.version) return true;
    if (options.input == nullptr) {
        error = "no input file";
        return false;
    }
    error = cpu_refusal(options);
    return error.empty();
}

const char usage_text[] =
    "Usage: kiro-disasm [OPTION]... FILE\n"
    "Disassembles a Z80 image (Intel HEX, a binary, a CP/M program, an MSX cartridge, a\n"
    "Spectrum snapshot or tape) into labelled source that its assembler turns back into the\n"
    "same bytes. FILE - is standard input.\n"
    "\n"
    "  -f, --format=FORMAT      auto (the default), binary, ihex, com (CP/M), msxrom\n"
    "                           (MSX cartridge), sna, z80 (Spectrum snapshots) or tap\n"
    "  -g, --origin=ADDR        where a binary (default 0) or an MSX cartridge begins\n"
    "  -e, --entry=ADDR         trace code from ADDR (repeatable); without entry points\n"
    "                           every region is decoded from its first byte\n"
    "      --inline=ADDR:EXTENT after each CALL or RST to ADDR, EXTENT bytes of data: a count\n"
    "                           1-255, string (to a zero byte) or bit7 (repeatable)\n"
    "      --noreturn=ADDR      a CALL or RST to ADDR does not come back (repeatable)\n"
    "      --vectors            trace 0000, the restart vectors and 0066 too\n"
    "  -b, --blocks=FILE        code, bytes, words, pointers and text ranges, entry points,\n"
    "                           inline data and routines that do not return\n"
    "  -s, --syntax=NAME        pasmo (the default), z80asm, sdas, gas or intel (asm80;\n"
    "                           the 8080 and 8085 only)\n"
    "  -u, --undocumented       decode the undocumented instructions too\n"
    "      --cpu=NAME           z80 (the default), z180 (sdas or gas), z80n (the ZX\n"
    "                           Spectrum Next's; sdas or gas), r800 (the MSX turbo R's;\n"
    "                           gas), 8080 or 8085 (intel, or the Z80's)\n"
    "  -S, --symbols=FILE       names from a symbol file of pasmo, z80asm, sdcc (.noi,\n"
    "                           .map), rgbds, WLA, no$gmb or z88dk (.map); repeatable\n"
    "      --write-symbols=FILE write every label and symbol to FILE\n"
    "  -a, --address            comment each line with its address\n"
    "  -t, --bytes              comment each line with its bytes and their characters\n"
    "      --timing             comment each instruction with its T-states\n"
    "      --xref               comment each label with the addresses that refer to it\n"
    "      --json               JSON Lines: one object per instruction or data item\n"
    "  -o, --output=FILE        write FILE (- standard output), replaced whole at the end\n"
    "  -v, --verbose            a summary of the analysis on standard error\n"
    "      --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "ADDR is 0x8000, $8000, 8000h or decimal. Status: 0 done, 1 an input it cannot read\n"
    "or use, 2 a bad command line.\n";

}  // namespace kiro::disasm
