// SPDX-License-Identifier: MIT
// Symbol files: read as pasmo ("NAME EQU 08000H"), Debian's z80asm ("NAME: equ $8000"),
// sdcc (.noi "DEF NAME 0x8000", .map "00008000  NAME"), rgbds, WLA and no$gmb
// ("03:4010 NAME", in bank 03) and z88dk (.map "NAME = $8000 ; addr, ...") write them; written
// as pasmo does.
#pragma once

#include <string_view>
#include <vector>

#include "source/block_file.h"
#include "source/symbol_names.h"

namespace kiro::disasm {

// Adds the file's symbols to symbols, in the file's order. Every line is a definition of one
// of the forms, blank, or a comment (';'); a linker map's own lines of other kinds are passed
// over, and its code areas' symbols are entries. sdcc's area symbols (s__CODE, l__CODE) are
// passed over; pasmo's local labels (00000001) become local_00000001, and the dots of its
// names underscores. A value past FFFF, any other line, or a file defining nothing is an
// error. banked: the image is split into banks, and a symbol of rgbds's form names an address
// of its bank; without banks those of banks other than 00 are passed over.
bool read_symbol_file(std::string_view text, std::vector<NamedAddress>& symbols, TextError& error,
                      bool banked = false);

}  // namespace kiro::disasm
