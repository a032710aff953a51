// SPDX-License-Identifier: MIT
// Reading the symbol files of the assemblers and sdcc's linker.
#include "source/symbol_file.h"

#include <algorithm>
#include <cctype>

#include "source/address_text.h"

namespace kiro::disasm {
namespace {

bool all_hex(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// The linker's areas that hold data; every other area of a map holds code.
bool data_area(std::string_view area) {
    static constexpr std::string_view data_areas[] = {
        ".", "_DATA", "_INITIALIZED", "_INITIALIZER", "_BSEG", "_BSS", "_HEAP", "_DABS", "_CABS"};
    return std::find(std::begin(data_areas), std::end(data_areas), area) != std::end(data_areas);
}

// A pasmo name as every assembler takes it: a local label (its number, 00000001, where a
// name begins with no digit) gets a prefix, dots become underscores.
std::string pasmo_name(std::string_view name) {
    if (name.size() == 8 && all_hex(name) && std::isdigit(static_cast<unsigned char>(name[0])))
        return "local_" + std::string(name);
    std::string spelled(name);
    std::replace(spelled.begin(), spelled.end(), '.', '_');
    return spelled;
}

struct Reader {
    std::vector<NamedAddress>& symbols;
    TextError& error;
    bool banked = false;   // rgbds's banks name banks of the image
    bool map = false;      // sdcc's linker map: its other lines are no error
    std::string area;      // of the map's symbols that follow
    bool defined = false;  // a definition seen

    bool fail(std::uint32_t number, std::string reason) {
        error = {number, std::move(reason)};
        return false;
    }

    // A definition that names no address here.
    bool pass_over() {
        defined = true;
        return true;
    }

    bool add(std::uint32_t number, std::string name, std::string_view value, bool bare_hex,
             std::uint32_t bank = no_bank) {
        defined = true;
        const std::optional<std::uint32_t> address =
            parse_number(bare_hex ? "0x" + std::string(value) : std::string(value));
        if (!address) return fail(number, "bad address '" + std::string(value) + "' for " + name);
        if (*address > 0xFFFF)
            return fail(number, "address '" + std::string(value) + "' past FFFF for " + name);
        if (name.starts_with("s__") || name.starts_with("l__")) return true;  // an area's
        symbols.push_back({std::move(name), static_cast<std::uint16_t>(*address),
                           map && !area.empty() && !data_area(area), bank});
        return true;
    }

    // One definition of a line, where the line is one of the forms read.
    bool read(std::uint32_t number, std::string_view line) {
        const std::vector<std::string_view> words = words_of(line);
        if (words.empty() || words[0].starts_with(';')) return true;
        if (words.size() == 3 && words[0] == "DEF")  // sdcc .noi
            return add(number, std::string(words[1]), words[2], false);
        if (words.size() == 2 && words[0] == "LOAD") return true;  // .noi: the image's file
        if (words.size() >= 3 && same_letters(words[1], "EQU")) {  // pasmo, z80asm
            std::string_view name = words[0];
            if (name.ends_with(':')) name.remove_suffix(1);
            return add(number, pasmo_name(name), words[2], false);
        }
        if (words.size() >= 2 && words[0].size() == 8 && all_hex(words[0]))  // .map
            return add(number, std::string(words[1]), words[0], true);
        // rgbds, WLA: "03:4010 name"; with more than 256 banks, "0103:4010 name".
        if (const std::size_t colon = words.size() >= 2 ? words[0].find(':') : 0;
            (colon == 2 || colon == 4) && words[0].size() == colon + 5 &&
            all_hex(words[0].substr(0, colon)) && all_hex(words[0].substr(colon + 1))) {
            const std::uint32_t bank = *parse_number("0x" + std::string(words[0].substr(0, colon)));
            if (!banked && bank != 0) return pass_over();  // of a bank not in the image
            return add(number, std::string(words[1]), words[0].substr(colon + 1), true,
                       banked ? bank : no_bank);
        }
        if (words.size() >= 3 && words[1] == "=") {  // z88dk .map: "name = $8000 ; addr, ..."
            if (words.size() >= 5 && words[3] == ";" && words[4].starts_with("const"))
                return pass_over();  // a constant: no address
            return add(number, std::string(words[0]), words[2], false);
        }
        if (words[0].starts_with('[') && words.back().ends_with(']')) return true;  // WLA
        if (map) {
            // "_CODE   00000200    000000A1 =  161. bytes (REL,CON)" begins an area, as does
            // ".  .ABS.  00000000 ...".
            for (std::size_t k = 3; k < std::min<std::size_t>(words.size(), 5); ++k)
                if (words[k] == "=" && all_hex(words[k - 1]) && all_hex(words[k - 2]))
                    area = words[0];
            return true;
        }
        return fail(number, "not a symbol definition");
    }
};

}  // namespace

bool read_symbol_file(std::string_view text, std::vector<NamedAddress>& symbols, TextError& error,
                      bool banked) {
    // Each page of a map begins with a form feed and the linker's name.
    const bool map = text.substr(text.starts_with('\f') ? 1 : 0).starts_with("ASxxxx Linker");
    Reader reader{symbols, error, banked, map, {}, false};
    const bool read = for_each_line(text, [&](std::uint32_t number, std::string_view whole_line) {
        // A narrow .map has up to three symbols a line, between '|'.
        for (std::string_view line = whole_line; !line.empty();) {
            const std::size_t bar = line.find('|');
            if (!reader.read(number, line.substr(0, bar))) return false;
            line = bar == std::string_view::npos ? std::string_view{} : line.substr(bar + 1);
        }
        return true;
    });
    if (!read) return false;
    if (!reader.defined) return reader.fail(0, "defines no symbol");
    return true;
}

}  // namespace kiro::disasm
