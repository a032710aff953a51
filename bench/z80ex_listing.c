/* SPDX-License-Identifier: MIT */
/* The fastest other listing at hand, for comparison: a plain C listing of an Intel HEX file
   in kiro's line layout, built on the disassembler of libz80ex (fgets, z80ex_dasm, printf).
   It walks each record alone (an instruction split over two records is cut short) and
   waits for no key, so it does less than kiro does.
     z80ex_listing FILE.hex */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <z80ex/z80ex_dasm.h>

static unsigned char memory[65536 + 4];

static Z80EX_BYTE read_byte(Z80EX_WORD address, void *user_data) {
    (void)user_data;
    return memory[address];
}

static int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

static int pair(const char *text) { return 16 * digit(text[0]) + digit(text[1]); }

int main(int argc, char **argv) {
    FILE *file = argc > 1 ? fopen(argv[1], "r") : NULL;
    if (file == NULL) return 1;
    static char line[600];
    printf("\n");
    while (fgets(line, sizeof line, file) != NULL) {
        if (line[0] != ':') return 1;
        const int count = pair(line + 1);
        const int address = 256 * pair(line + 3) + pair(line + 5);
        if (pair(line + 7) != 0) break;
        for (int k = 0; k < count; ++k) memory[(address + k) & 0xFFFF] = (unsigned char)pair(line + 9 + 2 * k);
        for (int at = 0; at < count;) {
            char text[64];
            int t_states, t_states_taken;
            const int length = z80ex_dasm(text, sizeof text, 0, &t_states, &t_states_taken, read_byte,
                                          (Z80EX_WORD)(address + at), NULL);
            printf(" 0%04X : ", (address + at) & 0xFFFF);
            for (int k = 0; k < 4; ++k) {
                if (k < length) printf("%02X", memory[(address + at + k) & 0xFFFF]);
                else printf("  ");
            }
            printf(" : %s \n", text);
            at += length;
        }
    }
    return 0;
}
