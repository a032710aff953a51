// SPDX-License-Identifier: MIT
// The shell commands that turn a source back into the image's bytes with its assembler,
// which the source's header gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiro/format.h"

namespace kiro::disasm {

struct RebuildPlan {
    SyntaxName syntax = SyntaxName::pasmo;
    Cpu cpu = Cpu::z80;
    std::string_view source;      // the source's file name; "" to make one from input
    std::string_view input;       // the image's file name; "" or "-" for standard input
    std::uint16_t first = 0;      // the image's lowest address
    std::uint16_t last = 0xFFFF;  // and its highest
    bool gaps = false;            // some address between the lowest and highest holds no byte
};

// The commands, one a line, that write the binary of the image from its lowest address to
// its highest, and a last line that says what becomes of the gaps where there are any. No file they
// write has the input's name.
std::vector<std::string> rebuild_commands(const RebuildPlan& plan);

}  // namespace kiro::disasm
