// SPDX-License-Identifier: MIT
// The CPUs by the names that kiro-disasm's --cpu and the Python module's cpu= take: one list,
// so that the programs, the module and their messages agree.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "kiro/decoder.h"

namespace kiro {

// In the order of Cpu.
inline constexpr std::string_view cpu_names[] = {"z80", "z180", "z80n", "r800", "8080", "8085"};
static_assert(std::size(cpu_names) == static_cast<std::size_t>(Cpu::i8085) + 1);

constexpr std::string_view cpu_name(Cpu cpu) { return cpu_names[static_cast<std::size_t>(cpu)]; }

constexpr std::optional<Cpu> cpu_named(std::string_view name) {
    for (std::size_t k = 0; k < std::size(cpu_names); ++k)
        if (cpu_names[k] == name) return static_cast<Cpu>(k);
    return std::nullopt;
}

// Every name for a message, each between quote: "z80, z180, ... or 8085".
inline std::string cpu_choices(std::string_view quote = "") {
    std::string choices;
    for (std::size_t k = 0; k < std::size(cpu_names); ++k) {
        if (k > 0) choices += k + 1 == std::size(cpu_names) ? " or " : ", ";
        choices.append(quote).append(cpu_names[k]).append(quote);
    }
    return choices;
}

}  // namespace kiro
