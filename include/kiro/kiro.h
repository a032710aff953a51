/* SPDX-License-Identifier: MIT */
/* The Z80 decoder's C interface (C99): one instruction at a time, with its length, text,
   control flow, branch target and T-states. */
#ifndef KIRO_KIRO_H
#define KIRO_KIRO_H

#include <stddef.h>
#include <stdint.h>

#include "kiro/api.h"
#include "kiro/version.h"

#ifdef __cplusplus
extern "C" {
#endif

enum kiro_flow {
    KIRO_FLOW_NONE,
    KIRO_FLOW_JUMP,
    KIRO_FLOW_CALL,
    KIRO_FLOW_RETURN,
    KIRO_FLOW_RESTART
};

struct kiro_instruction {
    uint8_t length;      /* 1 to 4 */
    char text[20];       /* NUL-terminated: decode_instruction's in the documented set */
    uint8_t documented;  /* 0 for the unknown-instruction text */
    uint8_t flow;        /* enum kiro_flow */
    uint8_t conditional; /* JP cc, JR cc, CALL cc, RET cc, DJNZ */
    uint8_t has_target;
    /* absolute: JP/CALL nn, JR/DJNZ address+2+d (d signed, modulo 65536), RST p */
    uint16_t target;
    /* the count when a condition fails or a block instruction ends; the only count otherwise */
    uint8_t t_states;
    /* when the condition holds or a block instruction repeats; equal to t_states otherwise */
    uint8_t t_states_taken;
};

/* Decodes the instruction at the start of bytes, which stands at address, in the documented
   set. Gives its length, or 0 when size ends before the whole instruction (out is then
   zeroed); never reads bytes[size] or beyond. */
KIRO_API size_t kiro_decode(const uint8_t* bytes, size_t size, uint16_t address,
                            struct kiro_instruction* out);

enum kiro_set { KIRO_SET_DOCUMENTED = 0, KIRO_SET_UNDOCUMENTED = 1 };

/* kiro_decode in the instruction set `set` (enum kiro_set); any other value is the
   documented set. */
KIRO_API size_t kiro_decode_in(const uint8_t* bytes, size_t size, uint16_t address, int set,
                               struct kiro_instruction* out);

/* KIRO_VERSION_STRING of the library as built. */
KIRO_API const char* kiro_version(void);

#ifdef __cplusplus
}
#endif

#endif
