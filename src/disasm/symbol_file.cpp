// SPDX-License-Identifier: MIT
// Reading the symbol files of the assemblers and sdcc's linker.
#include "disasm/symbol_file.h"

#include <algorithm>
#include <cctype>

#include "disasm/address_text.h"
#include "kiro/decoder.h"

namespace kiro::disasm {
namespace {

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one.
bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Case is ignored, so "hl" and "Org" are refused as well as "HL" and "ORG".
bool reserved(std::string_view name) {
    static constexpr std::string_view directives[] = {"ORG",  "EQU", "DEFB", "DEFW", "DEFM",
                                                      "DEFS", "DB",  "DW",   "DS",   "END"};
    for (const std::string_view word : directives)
        if (same_letters(name, word)) return true;
    // This loop and the next start at 1, passing over the enumerator 0, and rely on the order of
    // the enums: a mnemonic placed after xor_ would not be checked.
    for (int k = 1; k <= static_cast<int>(Mnemonic::xor_); ++k)  // the Z80's
        if (same_letters(name, name_of(static_cast<Mnemonic>(k)))) return true;
    for (int k = 1; k <= static_cast<int>(Register::iy); ++k)
        if (same_letters(name, name_of(static_cast<Register>(k)))) return true;
    // Unlike the enums above, the conditions count from 0.
    for (int k = 0; k <= static_cast<int>(Condition::m); ++k)
        if (same_letters(name, name_of(static_cast<Condition>(k)))) return true;
    return false;
}

// The test for an empty word is needed because all_of holds for an empty range.
bool all_hex(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// One symbol of a line, where the line is one of the forms read.
bool read_symbol(std::string_view line, std::uint32_t number, std::vector<NamedAddress>& symbols,
                 TextError& error) {
    // False means a bad address, with error filled in, and stops the reading. A line of no known
    // form gives true and is passed over.
    const std::vector<std::string_view> words = words_of(line);
    std::string_view name;
    std::string_view value;
    bool bare_hex = false;                         // the .map's digits have no radix mark
    if (words.size() == 3 && words[0] == "DEF") {  // sdcc .noi
        name = words[1];
        value = words[2];
    } else if (words.size() >= 3 && same_letters(words[1], "EQU")) {  // pasmo, z80asm
        name = words[0];
        if (name.ends_with(':')) name.remove_suffix(1);
        value = words[2];
    } else if (words.size() >= 2 && words[0].size() == 8 && all_hex(words[0])) {  // .map
        name = words[1];
        value = words[0];
        bare_hex = true;
    } else {
        return true;
    }
    // Checked before the value is parsed, so a bad address is no error where the name would be
    // dropped anyway.
    if (!usable_name(name) || name.starts_with("l__")) return true;
    // The prefix makes the bare digits hex: "00008000" is read as 0x00008000, not as decimal 8000.
    const std::optional<std::uint32_t> address =
        parse_number(bare_hex ? "0x" + std::string(value) : std::string(value));
    if (!address) {
        error = {number, "bad address '" + std::string(value) + "' for " + std::string(name)};
        return false;
    }
    if (*address > 0xFFFF) return true;  // a bank or a far address: no Z80 address
    // The search covers whatever symbols held before this file too, so an earlier value wins and a
    // later, different one is dropped silently. Names compare by exact case: "main" and "Main" are
    // both kept.
    const bool known = std::any_of(symbols.begin(), symbols.end(),
                                   [&](const NamedAddress& symbol) { return symbol.name == name; });
    if (!known) symbols.push_back({std::string(name), static_cast<std::uint16_t>(*address)});
    return true;
}

}  // namespace

// The length limit of 64 and the character rules come first; only a well-formed name is compared
// with the reserved words.
bool usable_name(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    const auto letter = [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    };
    if (!letter(name[0])) return false;
    for (const char c : name)
        if (!letter(c) && !std::isdigit(static_cast<unsigned char>(c))) return false;
    return !reserved(name);
}

// On failure, symbols keeps what the lines before the bad one added.
bool read_symbol_file(std::string_view text, std::vector<NamedAddress>& symbols, TextError& error) {
    return for_each_line(text, [&](std::uint32_t number, std::string_view whole_line) {
        // A narrow .map has up to three symbols a line, between '|'.
        for (std::string_view line = whole_line; !line.empty();) {
            const std::size_t bar = line.find('|');
            // Without a bar, substr takes the whole rest. All parts of a line share its number in
            // an error.
            if (!read_symbol(line.substr(0, bar), number, symbols, error)) return false;
            // The case without a bar is needed: npos + 1 wraps to 0, and the same text would be
            // read forever.
            line = bar == std::string_view::npos ? std::string_view{} : line.substr(bar + 1);
        }
        return true;
    });
}

}  // namespace kiro::disasm
