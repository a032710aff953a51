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

// Turns the command line into an Options. parse_options splits the words into options and values,
// finds each option's row in option_forms by short_option or long_option, and hands row and value
// to apply, which checks the value and stores it by Id. The first bad word ends the parse with a
// message in error, while rules that join several options wait until all words are read. File
// names are stored as pointers into the argument words, which must therefore outlive the Options.
enum class Id {
    format,
    origin,
    entry,
    inline_data,
    no_return,
    vectors,
    bank_size,
    bank_window,
    fixed,
    mapper,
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

// takes_value must be true for an option whose case in apply stores value itself, such as output:
// only then has parse_options made sure that value is not null.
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
    {Id::bank_size, '\0', "bank-size", true},
    {Id::bank_window, '\0', "bank-window", true},
    {Id::fixed, '\0', "fixed", true},
    {Id::mapper, '\0', "mapper", true},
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

// Rows without a short name hold '\0', which no character of a word can equal since the words are
// C strings, so those rows do not match.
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
        // An exact name returns at once, whatever was counted before, so one option's name may
        // also begin another's.
        if (form.long_name == name) return &form;
        if (form.long_name.starts_with(name)) {
            found = &form;
            ++matches;
        }
    }
    // "ver" begins both verbose and version and is ambiguous, while "verb" leaves verbose alone.
    // The empty name in "--=x" begins every row and is ambiguous too.
    if (matches == 1) return found;
    error = std::string(matches == 0 ? "unrecognized option '--" : "ambiguous option '--") +
            std::string(name) + "'";
    return nullptr;
}

constexpr std::pair<std::string_view, Mapper> mapper_names[] = {
    {"ascii8", Mapper::ascii8},
    {"ascii16", Mapper::ascii16},
    {"konami", Mapper::konami},
    {"konami-scc", Mapper::konami_scc},
};

// A power of two from 256 to 64 KiB, in bytes or with K for KiB (16K).
std::optional<std::uint32_t> parse_bank_size(std::string_view text) {
    std::uint32_t scale = 1;
    if (text.ends_with('K') || text.ends_with('k')) {
        scale = 1024;
        text.remove_suffix(1);
    }
    const std::optional<std::uint32_t> count = parse_number(text);
    // Dividing the limit, not multiplying the count, keeps the product within 32 bits: with K the
    // limit is 64, so 65K is refused before it is scaled.
    if (!count || *count > 0x10000 / scale) return {};
    const std::uint32_t size = *count * scale;
    // A power of two has a single bit set, so 16K gives 0x4000 & 0x3FFF = 0, while 768 gives 0x300
    // & 0x2FF = 0x200 and is refused. The lower bound also keeps out 0, which would pass the bit
    // test.
    if (size < 256 || (size & (size - 1)) != 0) return {};
    return size;
}

// "N[,N...]", each a bank number below 65536.
bool parse_bank_list(std::string_view text, std::vector<std::uint32_t>& banks) {
    // Numbers are stored as they are read: in "0,x" the 0 is already in banks when x fails. A
    // second --fixed adds to the list of the first.
    while (true) {
        const std::size_t comma = text.find(',');
        // At the last number comma is npos, and substr(0, npos) takes all that is left.
        const std::optional<std::uint32_t> bank = parse_number(text.substr(0, comma));
        if (!bank || *bank > 0xFFFF) return false;
        banks.push_back(*bank);
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// The names that cpu_refusal writes, both for the chosen syntax and for the ones it proposes; the
// value of --syntax itself is read by syntax_named.
constexpr std::pair<std::string_view, SyntaxName> syntax_names[] = {
    {"pasmo", SyntaxName::pasmo}, {"z80asm", SyntaxName::z80asm}, {"sdas", SyntaxName::sdas},
    {"gas", SyntaxName::gas},     {"intel", SyntaxName::intel},
};

// Whether the syntax can spell the CPU is not asked here, because --syntax may still follow;
// parse_options calls cpu_refusal after the last word.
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
    // One pass finds both the name of the chosen syntax and the syntaxes that can spell the CPU,
    // joined as in "sdas or gas".
    for (const auto& [name, syntax] : syntax_names) {
        if (syntax == options.syntax) syntax_name = name;
        if (!spells(syntax_profile(syntax), options.cpu)) continue;
        others += (others.empty() ? "" : " or ") + std::string(name);
    }
    return "syntax '" + std::string(syntax_name) + "' cannot spell the " +
           std::string(cpu_name(options.cpu)) + " (" + others + " can)";
}

// Prefers the long name even where the short one was typed, so a bad value for -g is reported for
// --origin.
std::string shown(const OptionForm& form) {
    return form.long_name.empty() ? std::string("-") + form.short_name
                                  : "--" + std::string(form.long_name);
}

// Stores one option, or returns false with a message. Where an option with a single value is
// repeated the last one counts, while entries, inline data, noreturn routines, fixed banks and
// symbol files add up.
bool apply(const OptionForm& form, const char* value, Options& options, std::string& error) {
    // Flags come with a null value, from which a string_view must not be made.
    const std::string_view text = value != nullptr ? value : "";
    // Shared by --origin and --bank-window; into changes only when the address is good.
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
            // The comma operator stores the value and then yields true, so the assignment and the
            // result fit in one return.
            if (text == "auto") return options.format = InputFormat::automatic, true;
            if (const std::optional<FileFormat> named = file_format_named(text))
                return options.format = input_format(*named), true;
            error = "unknown format '" + std::string(text) +
                    "' (auto, binary, ihex, com, msxrom, sna, z80 or tap)";
            return false;
        // origin_given tells "-g 0" from no -g at all, since origin is 0 in both cases.
        case Id::origin: return options.origin_given = true, address(options.origin);
        case Id::entry: {
            const std::optional<BankedAddress> entry = parse_banked_address(text);
            if (!entry) {
                error = "bad address '" + std::string(text) + "' for " + shown(form);
                return false;
            }
            // entries and entry_banks run in parallel: both get one element here, so that the same
            // index means the same entry in each. load_image depends on that.
            options.entries.push_back(entry->address);
            options.entry_banks.push_back(entry->bank);
            return true;
        }
        case Id::bank_size:
            if (const std::optional<std::uint32_t> size = parse_bank_size(text))
                return options.bank_size = *size, true;
            error = "bad bank size '" + std::string(text) +
                    "' for --bank-size (a power of two from 256 to 65536, or 1K to 64K)";
            return false;
        case Id::bank_window: {
            // The address is parsed into a local because bank_window is an optional, which stays
            // empty unless a good address was given.
            std::uint16_t window = 0;
            if (!address(window)) return false;
            options.bank_window = window;
            return true;
        }
        case Id::fixed:
            if (parse_bank_list(text, options.fixed_banks)) return true;
            error = "bad bank list '" + std::string(text) + "' for --fixed (N[,N...])";
            return false;
        case Id::mapper:
            for (const auto& [name, mapper] : mapper_names)
                if (name == text) return options.mapper = mapper, true;
            error = "unknown mapper '" + std::string(text) +
                    "' (ascii8, ascii16, konami or konami-scc)";
            return false;
        case Id::inline_data: {
            const std::size_t colon = text.rfind(':');  // ADDR or BANK:ADDR before it
            std::optional<InlineData> data;
            // In "1:4000h:3" the last colon parts the routine "1:4000h" from the extent "3".
            // Without a colon data stays empty, and the value is refused even if the rest is a
            // good address.
            if (colon != std::string_view::npos) data = parse_inline_extent(text.substr(colon + 1));
            const std::optional<BankedAddress> routine =
                parse_banked_address(text.substr(0, colon));
            if (!routine || !data) {
                error = "bad inline data '" + std::string(text) + "' for --inline (ADDR:EXTENT, " +
                        std::string(inline_extent_error + 1);
                return false;
            }
            // The extent read after the colon and the address read before it are joined here,
            // while the bank goes to inline_banks at the same index.
            data->routine = routine->address;
            options.inline_data.push_back(*data);
            options.inline_banks.push_back(routine->bank);
            return true;
        }
        case Id::no_return: {
            const std::optional<BankedAddress> routine = parse_banked_address(text);
            if (!routine) {
                error = "bad address '" + std::string(text) + "' for " + shown(form);
                return false;
            }
            // These two vectors are kept in step just as entries and entry_banks are.
            options.no_return.push_back(routine->address);
            options.no_return_banks.push_back(routine->bank);
            return true;
        }
        case Id::vectors: options.vectors = true; return true;
        case Id::verbose: options.verbose = true; return true;
        case Id::blocks: options.blocks = value; return true;
        case Id::syntax: {
            const std::optional<SyntaxName> name = syntax_named(text);
            // The classic syntax is refused like an unknown name, so it cannot be chosen from the
            // command line.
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
    // Every Id has a case above that returns, so this line only gives the function a value at its
    // end.
    return true;
}

}  // namespace

bool parse_options(std::span<const char* const> arguments, Options& options, std::string& error) {
    bool options_end = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string_view word = arguments[k];
        // Takes the next word as the value and moves k past it, so the loop does not read it again
        // as an option. The word may begin with a dash: in "-o -x" the output is named "-x". At
        // the end of the line it returns null with error set.
        const auto next_value = [&](const OptionForm& form) -> const char* {
            if (k + 1 < arguments.size()) return arguments[++k];
            error = "option '" + shown(form) + "' needs a value";
            return nullptr;
        };
        // Once "--" has been seen each word is an input name, dashes or not, even a second "--". A
        // lone "-" counts as an input at any place, and so does an empty word.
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
            // equals counts from the start of the word, so the name is two shorter: in "--cpu=z80"
            // it is 5 and the name has 3 characters. Without '=' it is npos, and npos - 2 is still
            // longer than any word, so substr takes the rest.
            const OptionForm* form = long_option(word.substr(2, equals - 2), error);
            if (form == nullptr) return false;
            const char* value = nullptr;
            if (equals != std::string_view::npos) {
                if (!form->takes_value) {
                    error = "option '" + shown(*form) + "' takes no value";
                    return false;
                }
                // In "--output=" this points at the terminating zero: the value is empty but not
                // null, and the next word is not taken for it.
                value = arguments[k] + equals + 1;
            } else if (form->takes_value && (value = next_value(*form)) == nullptr) {
                return false;
            }
            if (!apply(*form, value, options, error)) return false;
        } else {
            // Walks through bundled letters: "-atg100" applies a, then t, then g with the value
            // "100".
            for (std::size_t at = 1; at < word.size(); ++at) {
                const OptionForm* form = short_option(word[at]);
                if (form == nullptr) {
                    error = std::string("invalid option '-") + word[at] + "'";
                    return false;
                }
                const char* value = nullptr;
                if (form->takes_value) {
                    // The rest of the word is the value where there is one, as in "-oout";
                    // otherwise the next word is, as in "-o out".
                    value = at + 1 < word.size() ? arguments[k] + at + 1 : next_value(*form);
                    if (value == nullptr) return false;
                    // Ends the loop after this option, as the remaining characters were its value
                    // and not more letters.
                    at = word.size();
                }
                if (!apply(*form, value, options, error)) return false;
            }
        }
    }
    // Help and version need no input file and skip the checks below, but only after all words have
    // been read, so a bad option beside --help is still refused.
    if (options.help || options.version) return true;
    if (options.input == nullptr) {
        error = "no input file";
        return false;
    }
    // Both options only make sense with banks. Where both were given without them, the message
    // names --bank-window.
    if (!banks_asked(options) && (options.bank_window || !options.fixed_banks.empty())) {
        error = std::string(options.bank_window ? "--bank-window" : "--fixed") +
                " without banks (--bank-size or --mapper)";
        return false;
    }
    if (banks_asked(options) && options.json) {
        error = "--json with banks: one source per bank only";
        return false;
    }
    // An empty refusal means success, so the message doubles as the result. This waits for the
    // last word because --cpu and --syntax may come in either order.
    error = cpu_refusal(options);
    return error.empty();
}

// The extern declaration in options.h gives this array external linkage, which a const at
// namespace scope otherwise lacks. The text is kept by hand beside option_forms, so a new row
// there needs its lines here.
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
    "      --bank-size=SIZE     split the image into banks of SIZE bytes (a power of two,\n"
    "                           256 to 64K) from the origin; one source per bank\n"
    "      --bank-window=ADDR   where the switched banks are seen (default the origin)\n"
    "      --fixed=N[,N...]     banks always mapped, each at origin + N * SIZE\n"
    "      --mapper=NAME        an MSX megaROM's banks: ascii8, ascii16, konami or\n"
    "                           konami-scc\n"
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
    "ADDR is 0x8000, $8000, 8000h or decimal; with banks, BANK:ADDR is an address in a\n"
    "bank. Status: 0 done, 1 an input it cannot read or use, 2 a bad command line.\n";

}  // namespace kiro::disasm
