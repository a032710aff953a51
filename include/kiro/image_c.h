/* SPDX-License-Identifier: MIT */
/* The C interface (C99) of the image and its analysis: loading Intel HEX or a binary, and
   what each address holds. */
#ifndef KIRO_IMAGE_C_H
#define KIRO_IMAGE_C_H

#include <stddef.h>
#include <stdint.h>

#include "kiro/api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 128 KiB: allocate it (calloc), and zero it before the first load. */
struct kiro_image {
    uint8_t bytes[65536];
    uint8_t present[65536]; /* 1 where the image holds a byte */
};

struct kiro_load_result {
    const char* error; /* NULL on success, else the reason, such as "checksum does not match" */
    uint32_t line;     /* of the error, from 1; 0 for the input as a whole */
    uint8_t has_start; /* a start address record (type 03 or 05) gave start */
    uint16_t start;
};

/* Every pointer with a count may be NULL only where its count is 0: a NULL with a count is
   refused (the error "no text", "no bytes" or "no image"; -1 from kiro_analyse). */

/* Intel HEX text of size bytes into image, as kiro::load_intel_hex loads it. */
KIRO_API struct kiro_load_result kiro_load_intel_hex(const char* text, size_t size,
                                                     struct kiro_image* image);

/* size bytes at origin on; an error where they would pass FFFF. */
KIRO_API struct kiro_load_result kiro_load_binary(const uint8_t* bytes, size_t size,
                                                  uint16_t origin, struct kiro_image* image);

/* What an address holds (the order of kiro::Item). */
enum kiro_item {
    KIRO_ITEM_ABSENT,
    KIRO_ITEM_DATA,
    KIRO_ITEM_CODE,
    KIRO_ITEM_CODE_REST,
    KIRO_ITEM_WORD,
    KIRO_ITEM_WORD_REST,
    KIRO_ITEM_TEXT
};

enum kiro_block_kind { KIRO_BLOCK_CODE, KIRO_BLOCK_BYTES, KIRO_BLOCK_WORDS, KIRO_BLOCK_TEXT };

struct kiro_block {
    uint8_t kind; /* enum kiro_block_kind */
    uint16_t first;
    uint16_t last; /* included */
};

/* Classifies every address of image as kiro::analyse does, in instruction set `set` (enum
   kiro_set): items[a] (enum kiro_item) and labelled[a] (1 where an item starts that gets a
   label), each of 65536 bytes. Gives 0, or -1 for a NULL image, items or labelled, a NULL
   list with a count, or when memory for the work runs out. */
KIRO_API int kiro_analyse(const struct kiro_image* image, const uint16_t* entries,
                          size_t entry_count, const struct kiro_block* blocks, size_t block_count,
                          int set, uint8_t* items, uint8_t* labelled);

#ifdef __cplusplus
}
#endif

#endif
