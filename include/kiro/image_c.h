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

/* The analysis as a handle, read by the functions below: made by kiro_analysis_new, freed
   by kiro_analysis_free. */
struct kiro_analysis;

/* A name the caller gives an address (NUL-terminated); the caller keeps it while the
   analysis lives. */
struct kiro_symbol {
    const char* name;
    uint16_t address;
};

struct kiro_region {
    uint16_t first;
    uint16_t last; /* included */
};

/* Analyses image as kiro_analyse does, with symbols naming addresses: a handle, or NULL for
   a NULL image, a NULL list with a count, a symbol with a NULL name, or when memory runs
   out. The handle keeps its own copy of the image. */
KIRO_API struct kiro_analysis* kiro_analysis_new(const struct kiro_image* image,
                                                 const uint16_t* entries, size_t entry_count,
                                                 const struct kiro_block* blocks,
                                                 size_t block_count,
                                                 const struct kiro_symbol* symbols,
                                                 size_t symbol_count, int set);

/* Frees a handle; NULL is ignored. */
KIRO_API void kiro_analysis_free(struct kiro_analysis* analysis);

/* What address holds (enum kiro_item), and 1 where an item starts there that has a label. */
KIRO_API int kiro_item_at(const struct kiro_analysis* analysis, uint16_t address);
KIRO_API int kiro_is_labelled(const struct kiro_analysis* analysis, uint16_t address);

/* The name of address ("NAME", or "NAME+3" inside an item), NUL-terminated into buffer:
   its length, 0 where it has none, or -1 where it does not fit in capacity bytes. */
KIRO_API int kiro_label_at(const struct kiro_analysis* analysis, uint16_t address, char* buffer,
                           size_t capacity);

/* The lists below give their whole count and fill at most capacity entries (a NULL list
   with capacity 0 asks for the count alone). */

/* The addresses of the instructions and table words that refer to the item at address. */
KIRO_API size_t kiro_references_to(const struct kiro_analysis* analysis, uint16_t address,
                                   uint16_t* from, size_t capacity);

/* The runs of addresses that the image holds, in address order. */
KIRO_API size_t kiro_regions(const struct kiro_analysis* analysis, struct kiro_region* regions,
                             size_t capacity);

/* The JP (HL), (IX) and (IY) of the code that no table was followed through and that do
   not return through HL, and the Z80N's JP (C), whose target a port gives, in address
   order. */
KIRO_API size_t kiro_unresolved_jumps(const struct kiro_analysis* analysis, uint16_t* jumps,
                                      size_t capacity);

/* Where the JP (HL), (IX) or (IY) at address leads: the entries of every table that tracing
   followed it through, in order; none for any other address. */
KIRO_API size_t kiro_jump_targets(const struct kiro_analysis* analysis, uint16_t address,
                                  uint16_t* targets, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
