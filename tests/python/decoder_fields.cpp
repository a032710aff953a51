// SPDX-License-Identifier: MIT
// Prints every field of the library's decode, for the Python module's tests to compare
// with. Each input line is "documented|undocumented ADDRESS HEX...": one instruction when
// its first word is "one", else the instructions of the bytes one after another ("all").
// Each instruction is one line of fields separated by '|', its operands by ';'.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kiro/decoder.h"

namespace {

void print(const kiro::Instruction& i) {
    std::printf("%u|%u|", i.address, i.length);
    for (int k = 0; k < i.length; ++k) std::printf("%02X", i.bytes[k]);
    const std::string_view text = i.text.view();
    std::printf("|%.*s|%d|%d|%d|%d|%u|%u|%.*s|%.*s|%d|", static_cast<int>(text.size()), text.data(),
                i.documented, static_cast<int>(i.flow), i.conditional, i.target ? *i.target : -1,
                i.t_states, i.t_states_taken, static_cast<int>(kiro::name_of(i.mnemonic).size()),
                kiro::name_of(i.mnemonic).data(),
                static_cast<int>(kiro::name_of(i.jump_register).size()),
                kiro::name_of(i.jump_register).data(), static_cast<int>(i.forms));
    for (const kiro::Operand& o : i.operand_list()) {
        const std::string_view reg = kiro::name_of(o.reg), condition = kiro::name_of(o.condition);
        std::printf("%d,%.*s,%.*s,%d,%u,%d;", static_cast<int>(o.kind),
                    static_cast<int>(reg.size()), reg.data(), static_cast<int>(condition.size()),
                    condition.data(), o.displacement, o.value, static_cast<int>(o.role));
    }
    std::printf("\n");
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string how, set_name;
        unsigned address;
        words >> how >> set_name >> std::hex >> address;
        std::vector<std::uint8_t> bytes;
        for (unsigned byte; words >> byte;) bytes.push_back(static_cast<std::uint8_t>(byte));
        const auto set = set_name == "undocumented" ? kiro::InstructionSet::undocumented
                                                    : kiro::InstructionSet::documented;
        const auto at = static_cast<std::uint16_t>(address);
        if (how == "one") {
            print(kiro::decode(bytes, at, set));
        } else {
            for (const kiro::Instruction& i : kiro::decode_all(bytes, at, set)) print(i);
        }
        std::printf("end\n");
    }
}
