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
    /* the count when a condition fails or a block instruction ends; the only count otherwise;
       0 where it is not known (another CPU's count that no table holds) */
    uint8_t t_states;
    /* when the condition holds or a block instruction repeats; equal to t_states otherwise */
    uint8_t t_states_taken;
};

/* Decodes the instruction at the start of bytes, which stands at address, in the documented
   set. Gives its length, as a Z80 runs it also where the set names no instruction (DD 26 nn:
   3, with the unknown-instruction text), or 0 when size ends before the whole instruction
   (out is then zeroed); never reads bytes[size] or beyond. */
KIRO_API size_t kiro_decode(const uint8_t* bytes, size_t size, uint16_t address,
                            struct kiro_instruction* out);

enum kiro_set { KIRO_SET_DOCUMENTED = 0, KIRO_SET_UNDOCUMENTED = 1 };

/* kiro_decode in the instruction set `set` (enum kiro_set); any other value is the
   documented set. */
KIRO_API size_t kiro_decode_in(const uint8_t* bytes, size_t size, uint16_t address, int set,
                               struct kiro_instruction* out);

/* Decodes instructions one after another from address on into out[0..], as kiro_decode_in
   would one by one, and gives how many it wrote: it stops at capacity, or before an
   instruction that size cuts short. */
KIRO_API size_t kiro_decode_many(const uint8_t* bytes, size_t size, uint16_t address, int set,
                                 struct kiro_instruction* out, size_t capacity);

/* An operand; kind is enum kiro_operand_kind, reg enum kiro_register, condition enum
   kiro_condition (the order of kiro::OperandKind, kiro::Register and kiro::Condition). */
enum kiro_operand_kind {
    KIRO_OPERAND_NONE,
    KIRO_OPERAND_REGISTER8,
    KIRO_OPERAND_REGISTER_PAIR,
    KIRO_OPERAND_IMMEDIATE8,
    KIRO_OPERAND_IMMEDIATE16,
    KIRO_OPERAND_MEMORY,
    KIRO_OPERAND_INDIRECT,
    KIRO_OPERAND_INDEXED,
    KIRO_OPERAND_PORT,
    KIRO_OPERAND_PORT_C,
    KIRO_OPERAND_BIT,
    KIRO_OPERAND_INTERRUPT_MODE,
    KIRO_OPERAND_RESTART,
    KIRO_OPERAND_RELATIVE,
    KIRO_OPERAND_CONDITION
};

struct kiro_operand {
    uint8_t kind;
    uint8_t reg;         /* register8, register_pair, indirect, indexed (IX or IY) */
    uint8_t condition;   /* condition */
    int8_t displacement; /* indexed: d of (IX+d) */
    uint16_t value;      /* immediates, (nn), port n, bit, mode, RST address, JR target */
};

/* What kiro_decode_details adds to struct kiro_instruction. mnemonic is the order of
   kiro::Mnemonic (0 unknown); kiro_mnemonic_name names it. */
struct kiro_details {
    uint8_t mnemonic;
    uint8_t operand_count;
    uint8_t jump_register; /* JP (HL), (IX), (IY): the register; 0 otherwise */
    uint8_t bytes[4];      /* the instruction's bytes; those past its length 0 */
    struct kiro_operand operands[3];
};

/* kiro_decode_in, and the instruction's mnemonic and operands into details (zeroed when it
   gives 0). */
KIRO_API size_t kiro_decode_details(const uint8_t* bytes, size_t size, uint16_t address, int set,
                                    struct kiro_instruction* out, struct kiro_details* details);

/* The processor (the order of kiro::Cpu): the Z180 adds its own ED instructions, with their
   counts, and runs none of the Z80's undocumented ones; the Z80's instructions have t_states
   and t_states_taken 0 on it (not known: no instruction takes 0). The Z80N runs the Z80's
   instructions and adds its own ED ones, with their counts. The R800 adds MULUB and MULUW and
   runs the Z80's undocumented forms but SLL, the DDCB copies and OUT (C),0; its counts are
   all 0 (not known). The 8080 runs the Z80's unprefixed instructions but JR, DJNZ, EX AF,AF'
   and EXX (those bytes and the prefixes: unknown, one byte); the 8085 adds RIM and SIM; their
   counts are the makers'. Any other value is the Z80. */
enum kiro_cpu {
    KIRO_CPU_Z80 = 0,
    KIRO_CPU_Z180 = 1,
    KIRO_CPU_Z80N = 2,
    KIRO_CPU_R800 = 3,
    KIRO_CPU_I8080 = 4,
    KIRO_CPU_I8085 = 5
};

/* kiro_decode_details as the CPU `cpu` (enum kiro_cpu) runs the bytes. */
KIRO_API size_t kiro_decode_for(const uint8_t* bytes, size_t size, uint16_t address, int set,
                                int cpu, struct kiro_instruction* out,
                                struct kiro_details* details);

/* kiro_decode_many as the CPU `cpu` (enum kiro_cpu) runs the bytes. */
KIRO_API size_t kiro_decode_many_for(const uint8_t* bytes, size_t size, uint16_t address, int set,
                                     int cpu, struct kiro_instruction* out, size_t capacity);

/* The CPU whose own instruction the bytes are, decoded as kiro_decode_for decodes them (enum
   kiro_cpu): KIRO_CPU_Z80 for LD A,B on any CPU, KIRO_CPU_Z180 for MLT on the Z180; -1 when
   size ends before the instruction does. */
KIRO_API int kiro_instruction_cpu(const uint8_t* bytes, size_t size, uint16_t address, int set,
                                  int cpu);

/* Forms that an encoding is beside its mnemonic and operands (the bits of kiro::Form): what
   assemblers disagree on. */
enum kiro_form {
    KIRO_FORM_ALIAS = 1 << 0,       /* a longer encoding of one with a shorter one: ED 63 */
    KIRO_FORM_MIRROR = 1 << 1,      /* a copy that the CPU reads the same: ED 4C is NEG */
    KIRO_FORM_LONE_PREFIX = 1 << 2, /* DD or FD before an instruction without HL */
    KIRO_FORM_INDEX_HALF = 1 << 3,  /* IXH, IXL, IYH or IYL */
    /* an index half outside LD r,IXH (r not A), LD IXH,r and LD IXH,n */
    KIRO_FORM_INDEX_HALF_BEYOND_LOAD = 1 << 4,
    KIRO_FORM_COPY = 1 << 5,       /* RLC (IX+d),B: the result also goes to a register */
    KIRO_FORM_IN_F = 1 << 6,       /* IN F,(C) */
    KIRO_FORM_OUT_C_ZERO = 1 << 7, /* OUT (C),0 */
    KIRO_FORM_SLL = 1 << 8,
    KIRO_FORM_INIM = 1 << 9,       /* INIM, INDM, INIMR, INDMR (Z180) */
    KIRO_FORM_MULUB = 1 << 10,     /* MULUB A,r (R800), which binutils assembles at ED C5 + 8r */
    KIRO_FORM_LDWS = 1 << 11,      /* LDWS (Z80N), which sdas lacks */
    KIRO_FORM_INTEL_ONLY = 1 << 12 /* RIM and SIM (8085): no Zilog name */
};

/* What an operand stands for (the order of kiro::OperandRole). */
enum kiro_operand_role {
    KIRO_ROLE_NONE,
    KIRO_ROLE_VALUE,
    KIRO_ROLE_DATA_ADDRESS,
    KIRO_ROLE_BRANCH_TARGET,
    KIRO_ROLE_PORT
};

struct kiro_forms {
    uint16_t forms;   /* enum kiro_form bits */
    uint8_t roles[3]; /* enum kiro_operand_role of operands[0..2] of struct kiro_details */
};

/* Decodes as kiro_decode_in does and puts the instruction's forms and its operands' roles into
   out (zeroed when it gives 0). */
KIRO_API size_t kiro_instruction_forms(const uint8_t* bytes, size_t size, uint16_t address, int set,
                                       struct kiro_forms* out);

/* Upper-case names: "LD"; "IXH", "AF'"; "NZ"; "" for a value without a name. */
KIRO_API const char* kiro_mnemonic_name(int mnemonic);
KIRO_API const char* kiro_register_name(int reg);
KIRO_API const char* kiro_condition_name(int condition);

enum kiro_syntax {
    KIRO_SYNTAX_CLASSIC = 0,
    KIRO_SYNTAX_PASMO = 1,
    KIRO_SYNTAX_Z80ASM = 2,
    KIRO_SYNTAX_SDAS = 3,
    KIRO_SYNTAX_GAS = 4,
    KIRO_SYNTAX_INTEL = 5 /* Intel's mnemonics, for the 8080 and 8085 only */
};

/* The instruction at bytes, decoded as kiro_decode_in decodes it in set, as text in syntax:
   for KIRO_SYNTAX_CLASSIC exactly the text of struct kiro_instruction; for the others the
   mnemonic and operands with no leading blank, padding or trailing blank, a relative branch as
   its absolute target in the syntax's number style (gas: relative to the instruction). Writes
   the text and a NUL into buffer and gives the text's length; 0 when size ends before the
   instruction ("" written); -1 when the syntax has no spelling for it (an unknown encoding, or
   a form its assembler lacks); -2 when capacity is too small. Never reads past size, never
   writes past capacity. */
KIRO_API int kiro_format(const uint8_t* bytes, size_t size, uint16_t address, int set, int syntax,
                         char* buffer, size_t capacity);

/* kiro_format as the CPU `cpu` (enum kiro_cpu) runs the bytes; -1 also for an instruction of
   that CPU's own where the syntax's assembler does not take the CPU (MLT in pasmo). */
KIRO_API int kiro_format_for(const uint8_t* bytes, size_t size, uint16_t address, int set, int cpu,
                             int syntax, char* buffer, size_t capacity);

/* A name for an address, or NULL for none; *offset > 0 when the address lies inside what the
   name labels (written name+offset). */
typedef const char* (*kiro_label_lookup)(void* context, uint16_t address, uint16_t* offset);

/* kiro_format with names from lookup (called with context) for branch targets and 16-bit
   operands. */
KIRO_API int kiro_format_labels(const uint8_t* bytes, size_t size, uint16_t address, int set,
                                int syntax, kiro_label_lookup lookup, void* context, char* buffer,
                                size_t capacity);

/* KIRO_VERSION_STRING of the library as built. */
KIRO_API const char* kiro_version(void);

#ifdef __cplusplus
}
#endif

#endif
