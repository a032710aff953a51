/* SPDX-License-Identifier: MIT */
/* Analyses a few bytes of Z80 code through the installed analysis library, from C: its
   regions, its labels with what refers to them, and the jump it could not follow. */
#include <kiro/image_c.h>
#include <kiro/kiro.h>
#include <stdio.h>
#include <stdlib.h>

int main(void) {
    /* LD HL,text / CALL print / JP (HL), then print: RET, and text. */
    const uint8_t code[] = {0x21, 0x10, 0x00, 0xCD, 0x08, 0x00, 0xE9, 0x00, 0xC9,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x42};
    const uint16_t entries[] = {0x0000};
    const struct kiro_symbol symbols[] = {{"print", 0x0008}};
    const char* const items[] = {"absent", "data", "code", "code", "word", "word", "text"};
    struct kiro_image* image = calloc(1, sizeof *image);
    struct kiro_analysis* analysis = NULL;
    struct kiro_region region;
    uint16_t from[4], jump;
    char name[32];
    size_t count, k;
    unsigned address;
    if (image == NULL || kiro_load_binary(code, sizeof code, 0, image).error != NULL) return 1;
    analysis = kiro_analysis_new(image, entries, 1, NULL, 0, symbols, 1, KIRO_SET_DOCUMENTED);
    free(image); /* the handle keeps its own copy */
    if (analysis == NULL) return 1;
    if (kiro_regions(analysis, &region, 1) == 1)
        printf("region %04X-%04X\n", (unsigned)region.first, (unsigned)region.last);
    for (address = 0; address < 0x10000; ++address) {
        if (!kiro_is_labelled(analysis, (uint16_t)address)) continue;
        kiro_label_at(analysis, (uint16_t)address, name, sizeof name);
        printf("%04X %s %s", address, items[kiro_item_at(analysis, (uint16_t)address)], name);
        count = kiro_references_to(analysis, (uint16_t)address, from, 4);
        for (k = 0; k < count && k < 4; ++k) printf(" <- %04X", (unsigned)from[k]);
        printf("\n");
    }
    if (kiro_unresolved_jumps(analysis, &jump, 1) == 1)
        printf("not followed: %04X\n", (unsigned)jump);
    kiro_analysis_free(analysis);
    return 0;
}
