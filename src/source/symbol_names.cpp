// SPDX-License-Identifier: MIT
// The names an assembler takes as labels.
#include "source/symbol_names.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "decoder/intel_mnemonics.h"
#include "decoder/label_text.h"
#include "kiro/decoder.h"

namespace kiro::disasm {
namespace {

// Directives and expression words of the assemblers, and sdas's MB (an eZ80 register),
// beside the instruction set's own names; a label spelled as one of them fails in at least
// one of them.
constexpr std::string_view reserved_words[] = {
    "ORG",  "EQU",  "DEFB",  "DEFW", "DEFM",    "DEFS",   "DB",      "DW",     "DS",    "END",
    "DEFL", "HIGH", "LOW",   "NOT",  "MOD",     "SHL",    "SHR",     "EQ",     "NE",    "LT",
    "LE",   "GT",   "GE",    "NUL",  "DEFINED", "IF",     "ELSE",    "ENDIF",  "MACRO", "ENDM",
    "REPT", "IRP",  "LOCAL", "PROC", "ENDP",    "PUBLIC", "INCLUDE", "INCBIN", "EXITM", "MB"};

// Intel's mnemonics (JNZ: J and a condition), RIM and SIM, and its names of registers (PSW).
bool intel_word(std::string_view name) {
    // Each respelling is tried in one of two ways: whole, or, where its first operand is a
    // condition, as the stem with each condition's name appended, so stem J with NZ reserves JNZ.
    const MnemonicTable& intel = detail::intel_mnemonics;
    for (const detail::Respelling& respelling : intel.respellings) {
        const std::string_view stem = respelling.name;
        if (respelling.operands[0].kind != OperandKind::condition) {
            if (same_letters(name, stem)) return true;
            continue;
        }
        for (int k = 0; k <= static_cast<int>(Condition::m); ++k) {
            const std::string_view condition = name_of(static_cast<Condition>(k));
            // The length test comes first so that both substr calls stay in range and nothing is
            // left over: JNZ is 1 + 2 letters.
            if (name.size() == stem.size() + condition.size() &&
                same_letters(name.substr(0, stem.size()), stem) &&
                same_letters(name.substr(stem.size()), condition))
                return true;
        }
    }
    for (const std::string_view spelled : intel.registers)
        if (!spelled.empty() && same_letters(name, spelled)) return true;
    return false;
}

bool reserved(std::string_view name) {
    for (const std::string_view word : reserved_words)
        if (same_letters(name, word)) return true;
    // Mnemonics and registers are walked from 1, conditions from 0, each up to a named last
    // enumerator; one added after xor_, iy or m stays unreserved until its bound here moves.
    for (int k = 1; k <= static_cast<int>(Mnemonic::xor_); ++k)
        if (same_letters(name, name_of(static_cast<Mnemonic>(k)))) return true;
    for (int k = 1; k <= static_cast<int>(Register::iy); ++k)
        if (same_letters(name, name_of(static_cast<Register>(k)))) return true;
    for (int k = 0; k <= static_cast<int>(Condition::m); ++k)
        if (same_letters(name, name_of(static_cast<Condition>(k)))) return true;
    return intel_word(name);
}

}  // namespace

// Equal but for case. Sizes are compared first because std::equal takes no end for b and would
// read past a shorter one.
bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return detail::in_case(x, LetterCase::lower) ==
                      detail::in_case(y, LetterCase::lower);
           });
}

bool usable_name(std::string_view name) {
    if (name.empty() || name.size() > longest_name) return false;
    const auto letter = [](char c) {
        // The cast matters: isalpha is undefined for a negative char, which a byte above 7F can
        // be.
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
    };
    if (!letter(name[0])) return false;
    for (const char c : name)
        if (!letter(c) && !std::isdigit(static_cast<unsigned char>(c))) return false;
    return !reserved(name);
}

// Keeps the order and, of equal names, the first, whatever their addresses. Duplicates are matched
// by exact case, so Loop and LOOP both stay.
void keep_usable_names(std::vector<NamedAddress>& symbols) {
    // Every decision is made before any element moves, since moving a string can change the
    // characters a view in seen refers to.
    std::vector<bool> keep(symbols.size());
    {
        std::unordered_set<std::string_view> seen;  // views of names that stay in place
        seen.reserve(symbols.size());
        for (std::size_t k = 0; k < symbols.size(); ++k)
            keep[k] = usable_name(symbols[k].name) && seen.insert(symbols[k].name).second;
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        if (!keep[k]) continue;
        // Closes the gaps in place: with keep 1,0,1 the third symbol moves to index 1 and kept
        // ends at 2. The test avoids moving a string onto itself, which would leave its value
        // unspecified.
        if (kept != k) symbols[kept] = std::move(symbols[k]);
        ++kept;
    }
    symbols.resize(kept);
}

}  // namespace kiro::disasm
