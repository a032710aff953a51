// SPDX-License-Identifier: MIT
// The outputs: source for an assembler, JSON Lines, and a symbol file.
#pragma once

#include <string_view>

#include "platform/output_buffer.h"
#include "source/statements.h"

namespace kiro::disasm {

struct Comments {
    bool address = false;
    bool bytes = false;
    bool timing = false;
    bool xref = false;  // at each label, the addresses that refer to it
};

struct SourceNames {
    std::string_view shown;   // what the header names as the input
    std::string_view input;   // the input's file name ("-" for standard input)
    std::string_view source;  // the source's own file name; "" where it has none
};

// A header that names the input and gives the commands that rebuild it, then the source.
void write_source(const Disassembly& disassembly, Comments comments, const SourceNames& names,
                  platform::OutputBuffer& output);

void write_json_lines(const Disassembly& disassembly, platform::OutputBuffer& output);

// Every label and symbol as "NAME EQU 08000H", in address order; with xref, a comment
// after each gives the addresses that refer to it. With bank ("03"), those inside the image
// alone, as "03:8000 NAME", without comments.
void write_symbol_file(const Disassembly& disassembly, bool xref, platform::OutputBuffer& output,
                       std::string_view bank = {});

// Whether symbol k names no label here: it lies outside the image or inside an instruction
// or word, or is a second name of an address.
bool is_equate(const Analysis& analysis, std::size_t k);

// " from 8014 801A": the addresses of references, in hex.
void put_reference_list(std::span<const Reference> refs, platform::OutputBuffer& output);

}  // namespace kiro::disasm
