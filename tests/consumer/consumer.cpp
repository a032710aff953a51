// SPDX-License-Identifier: MIT
// Lists a few bytes of Z80 code through the installed decoder library, with their source
// for pasmo and for sdcc's assembler.
#include <kiro/decoder.h>
#include <kiro/format.h>

#include <cstdint>
#include <cstdio>

int main() {
    const std::uint8_t code[] = {0x3E, 0x01, 0xDD, 0x36, 0x05, 0x80, 0x10, 0xFA, 0xC9};
    for (const kiro::Instruction& instruction : kiro::decode_all(code, 0x0100)) {
        const std::string_view text = instruction.text.view();
        std::printf("%04X%.*s  %d", instruction.address, static_cast<int>(text.size()), text.data(),
                    instruction.t_states);
        if (instruction.target) std::printf(" -> %04X", *instruction.target);
        for (const kiro::SyntaxName syntax : {kiro::SyntaxName::pasmo, kiro::SyntaxName::sdas}) {
            char source[32];
            const int length = kiro::format(instruction, kiro::syntax_profile(syntax), source);
            if (length >= 0) std::printf("  | %.*s", length, source);
        }
        std::printf("\n");
    }
}
