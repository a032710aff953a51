/* SPDX-License-Identifier: MIT */
/* Lists a few bytes of Z80 code through the installed decoder library, from C, with their
   source for pasmo and for sdcc's assembler. */
#include <kiro/kiro.h>
#include <stdio.h>

int main(void) {
    const uint8_t code[] = {0x3E, 0x01, 0xDD, 0x36, 0x05, 0x80, 0x10, 0xFA, 0xC9};
    const int syntaxes[] = {KIRO_SYNTAX_PASMO, KIRO_SYNTAX_SDAS};
    struct kiro_instruction instruction;
    size_t at = 0, length, k;
    char source[32];
    while ((length = kiro_decode(code + at, sizeof code - at, (uint16_t)(0x0100 + at),
                                 &instruction)) > 0) {
        printf("%04X%s  %d", (unsigned)(0x0100 + at), instruction.text, instruction.t_states);
        if (instruction.has_target) printf(" -> %04X", instruction.target);
        for (k = 0; k < 2; ++k) {
            if (kiro_format(code + at, sizeof code - at, (uint16_t)(0x0100 + at),
                            KIRO_SET_DOCUMENTED, syntaxes[k], source, sizeof source) >= 0) {
                printf("  | %s", source);
            }
        }
        printf("\n");
        at += length;
    }
    return 0;
}
