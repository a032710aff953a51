// SPDX-License-Identifier: MIT
// Symbol files: read as pasmo ("NAME EQU 08000H"), Debian's z80asm ("NAME: equ $8000") and
// sdcc (.noi "DEF NAME 0x8000", .map "00008000  NAME") write them; written as pasmo does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disasm/block_file.h"

namespace kiro::disasm {

struct NamedAddress {
    std::string name;
    std::uint16_t address = 0;
};

// Adds the file's symbols to symbols, each name once (its first value). Lines of other
// kinds are passed over, as are names no assembler takes as a label (".__.ABS.", "HL"),
// sdcc's area lengths (l__CODE) and values past FFFF.
bool read_symbol_file(std::string_view text, std::vector<NamedAddress>& symbols, TextError& error);

// Whether every assembler here takes name as a label: a letter or '_', then letters,
// digits and '_', and no register, condition, mnemonic or directive.
bool usable_name(std::string_view name);

}  // namespace kiro::disasm
