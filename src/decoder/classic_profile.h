// SPDX-License-Identifier: MIT
// The classic text's syntax, which the decoder's templates are written in at compile time.
#pragma once

#include "instruction_text.h"
#include "kiro/format.h"

namespace kiro::detail {

inline constexpr Syntax classic_profile{
    .name = SyntaxName::classic,
    .numbers = NumberStyle::bare,
    .classic_layout = true,
    .signed_displacement = false,
    .relative_as_distance = true,
    .names_addresses = false,
    .forms = Form::every,
    .cpus = cpu_bit(Cpu::z80) | cpu_bit(Cpu::z180) | cpu_bit(Cpu::z80n) | cpu_bit(Cpu::r800) |
            cpu_bit(Cpu::i8080) | cpu_bit(Cpu::i8085),
    .unknown = unknown_instruction.substr(1),
};

}  // namespace kiro::detail
