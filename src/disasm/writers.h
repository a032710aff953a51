// SPDX-License-Identifier: MIT
// The outputs: source for an assembler, JSON Lines, and a symbol file.
#pragma once

#include <string_view>

#include "disasm/statements.h"
#include "platform/output_buffer.h"

namespace kiro::disasm {

struct Comments {
    bool address = false;
    bool bytes = false;
    bool timing = false;
};

// name: what the header names as the input.
void write_source(const Disassembly& disassembly, Comments comments, std::string_view name,
                  platform::OutputBuffer& output);

void write_json_lines(const Disassembly& disassembly, platform::OutputBuffer& output);

// Every label and symbol as "NAME EQU 08000H", in address order.
void write_symbol_file(const Disassembly& disassembly, platform::OutputBuffer& output);

}  // namespace kiro::disasm
