// SPDX-License-Identifier: MIT
// The Z80 decoder: instruction lengths from the first bytes, the instruction text, and a
// structured, address-aware decode. Declarations and small value types only; every
// function is pure and thread-safe, and nothing allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "kiro/api.h"
#include "kiro/version.h"

namespace kiro {

// One instruction's text, such as " LD    (IX+05),80": at most 19 characters.
struct InstructionText {
    static constexpr std::size_t capacity = 19;

    char chars[capacity] = {};
    std::uint8_t length = 0;

    constexpr std::string_view view() const { return {chars, length}; }
    friend constexpr bool operator==(const InstructionText& text, std::string_view other) {
        return text.view() == other;
    }
};

// The text of the instruction op b1 b2 b3. Bytes that the instruction does not have must be
// passed as 0; they never change the text. " ????  ????" for an undocumented encoding.
KIRO_API InstructionText decode_instruction(std::uint8_t op, std::uint8_t b1, std::uint8_t b2,
                                            std::uint8_t b3);

// The same text written into a buffer of InstructionText::capacity characters; gives how
// many of them are the text.
KIRO_API std::size_t write_instruction_text(char* destination, std::uint8_t op, std::uint8_t b1,
                                            std::uint8_t b2, std::uint8_t b3);

// return_: RET, RETI and RETN (return is a keyword); ret is its older name.
enum class Flow : std::uint8_t { none, jump, call, return_, restart, ret = return_ };

// The documented Zilog set, or with it the undocumented instructions that real Z80 software
// relies on (SLL, the index halves IXH/IXL/IYH/IYL, the DDCB forms that copy their result
// to a register, the ED mirrors, IN F,(C), OUT (C),0). Any other value is the documented set.
enum class InstructionSet : std::uint8_t { documented, undocumented };

// The processor whose instructions decode: the Z80, or the Z180 (HD64180), which adds its own
// ED instructions (IN0, OUT0, TST, MLT, TSTIO, SLP, INIM to OTDMR), some of them three bytes
// long, and runs none of the Z80's undocumented ones.
// The Z80N of the ZX Spectrum Next runs the Z80's instructions and adds its own ED ones.
// The R800 of the MSX turbo R adds its multiplies (MULUB, MULUW) and runs the Z80's
// undocumented forms but SLL, the DDCB forms that copy their result and OUT (C),0.
// The 8080 runs the Z80's unprefixed instructions but JR, DJNZ, EX AF,AF' and EXX, and no
// prefix; the 8085 adds RIM and SIM.
enum class Cpu : std::uint8_t {
    z80,
    z180,
    z80n,
    r800,
    i8080,
    i8085,
};

// The CPU of a number as the C interface takes it (enum kiro_cpu); any other is the Z80.
constexpr Cpu cpu_of(int value) {
    return value == static_cast<int>(Cpu::z180)    ? Cpu::z180
           : value == static_cast<int>(Cpu::z80n)  ? Cpu::z80n
           : value == static_cast<int>(Cpu::r800)  ? Cpu::r800
           : value == static_cast<int>(Cpu::i8080) ? Cpu::i8080
           : value == static_cast<int>(Cpu::i8085) ? Cpu::i8085
                                                   : Cpu::z80;
}

// A CPU's bit in a set of CPUs.
constexpr std::uint8_t cpu_bit(Cpu cpu) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(cpu));
}

// Zilog mnemonics; `unknown` for an encoding that the set does not decode. and, or and xor
// are C++ keywords, hence the underscores.
enum class Mnemonic : std::uint8_t {
    unknown,
    adc,
    add,
    and_,
    bit,
    call,
    ccf,
    cp,
    cpd,
    cpdr,
    cpi,
    cpir,
    cpl,
    daa,
    dec,
    di,
    djnz,
    ei,
    ex,
    exx,
    halt,
    im,
    in,
    inc,
    ind,
    indr,
    ini,
    inir,
    jp,
    jr,
    ld,
    ldd,
    lddr,
    ldi,
    ldir,
    neg,
    nop,
    or_,
    otdr,
    otir,
    out,
    outd,
    outi,
    pop,
    push,
    res,
    ret,
    reti,
    retn,
    rl,
    rla,
    rlc,
    rlca,
    rld,
    rr,
    rra,
    rrc,
    rrca,
    rrd,
    rst,
    sbc,
    scf,
    set,
    sla,
    sll,
    sra,
    srl,
    sub,
    xor_,
    // The Z180's own (Cpu::z180).
    in0,
    out0,
    tst,
    mlt,
    tstio,
    slp,
    inim,
    indm,
    inimr,
    indmr,
    otim,
    otdm,
    otimr,
    otdmr,
    // The Z80N's own (Cpu::z80n).
    ldix,
    ldws,
    ldirx,
    lddx,
    lddrx,
    ldpirx,
    outinb,
    mul,
    swapnib,
    mirror,
    nextreg,
    pixeldn,
    pixelad,
    setae,
    test,
    bsla,
    bsra,
    bsrl,
    bsrf,
    brlc,
    // The R800's own (Cpu::r800).
    mulub,
    muluw,
    // The 8085's own (Cpu::i8085): no Z80 assembler spells them.
    rim,
    sim,
};

enum class Register : std::uint8_t {
    none,
    b,
    c,
    d,
    e,
    h,
    l,
    a,
    f,
    i,
    r,
    ixh,
    ixl,
    iyh,
    iyl,  // 8 bits
    bc,
    de,
    hl,
    sp,
    af,
    af_shadow,
    ix,
    iy,  // 16 bits (af_shadow: AF')
};

enum class Condition : std::uint8_t { nz, z, nc, c, po, pe, p, m };

enum class OperandKind : std::uint8_t {
    none,
    register8,       // reg: A, B, ..., I, R, F (IN F,(C)), IXH, ...
    register_pair,   // reg: BC, DE, HL, SP, AF, AF', IX, IY
    immediate8,      // value: n (OUT (C),0 has the fixed value 0)
    immediate16,     // value: nn, also the target of JP nn and CALL nn
    memory,          // value: the address nn of (nn)
    indirect,        // reg: (BC), (DE), (HL), (SP), and JP's (HL), (IX), (IY)
    indexed,         // reg: IX or IY; displacement: d of (IX+d)
    port,            // value: n of (n)
    port_c,          // (C)
    bit,             // value: 0 to 7
    interrupt_mode,  // value: 0, 1 or 2
    restart,         // value: the RST address, 00 to 38
    relative,        // value: the absolute target of JR and DJNZ, address + 2 + d
    condition,       // condition: of JP, JR, CALL and RET
};

// What an operand stands for, whatever its kind: a number or register the instruction works
// on, the address of the data it reads or writes, where it goes, or a port.
enum class OperandRole : std::uint8_t { none, value, data_address, branch_target, port };

struct Operand {
    OperandKind kind = OperandKind::none;
    Register reg = Register::none;
    Condition condition = Condition::nz;
    std::int8_t displacement = 0;
    std::uint16_t value = 0;
    OperandRole role = OperandRole::none;  // none for a condition

    friend constexpr bool operator==(const Operand&, const Operand&) = default;
};

// Forms that an encoding is beside its mnemonic and operands, as a set of bits: what
// assemblers disagree on. A profile of kiro/format.h names the forms its assembler takes.
enum class Form : std::uint16_t {
    none = 0,
    alias = 1 << 0,        // a longer encoding of an instruction that has a shorter one (ED 63)
    mirror = 1 << 1,       // a copy of another encoding that the CPU reads the same (ED 4C: NEG)
    lone_prefix = 1 << 2,  // DD or FD before an instruction without HL: it changes nothing
    index_half = 1 << 3,   // IXH, IXL, IYH or IYL
    index_half_beyond_load = 1 << 4,  // one outside LD r,IXH (r not A), LD IXH,r and LD IXH,n
    copy = 1 << 5,        // RLC (IX+d),B and the like: the result also goes to a register
    in_f = 1 << 6,        // IN F,(C)
    out_c_zero = 1 << 7,  // OUT (C),0
    sll = 1 << 8,         // SLL
    inim = 1 << 9,        // INIM, INDM, INIMR, INDMR: Z180 block inputs that some assemblers lack
    // MULUB A,r of the R800 (ED C1 + 8r), which binutils assembles at ED C5 + 8r
    mulub = 1 << 10,
    ldws = 1 << 11,        // LDWS of the Z80N, which sdas lacks
    intel_only = 1 << 12,  // RIM and SIM of the 8085: no Zilog name
    every = (1 << 13) - 1,
};

constexpr Form operator|(Form a, Form b) {
    return static_cast<Form>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr Form operator&(Form a, Form b) {
    return static_cast<Form>(static_cast<std::uint16_t>(a) & static_cast<std::uint16_t>(b));
}
constexpr Form operator~(Form forms) {
    return static_cast<Form>(~static_cast<std::uint16_t>(forms) &
                             static_cast<std::uint16_t>(Form::every));
}
// Whether forms holds every one of wanted.
constexpr bool has(Form forms, Form wanted) { return (forms & wanted) == wanted; }

struct Instruction {
    std::uint16_t address = 0;  // where the instruction stands
    std::uint8_t length = 0;    // 1 to 4; 0 when the bytes end before the instruction does
    InstructionText text;       // the classic text, as the program lists it
    bool documented = false;    // false for an undocumented form and an unknown encoding
    Flow flow = Flow::none;
    bool conditional = false;             // JP cc, JR cc, CALL cc, RET cc, DJNZ
    std::optional<std::uint16_t> target;  // JP/CALL nn, JR/DJNZ address+2+d, RST p
    // 0 where the count is not known (no instruction takes 0): another CPU's that no table holds
    std::uint8_t t_states = 0;        // when a condition fails or a block instruction ends
    std::uint8_t t_states_taken = 0;  // when it holds or repeats; else equal to t_states
    Mnemonic mnemonic = Mnemonic::unknown;
    std::uint8_t operand_count = 0;
    Operand operands[3];                      // in Zilog order: destination first
    Register jump_register = Register::none;  // HL, IX or IY for JP (HL), (IX), (IY)
    std::uint8_t bytes[4] = {};               // the instruction's bytes; those past length 0
    Cpu cpu = Cpu::z80;  // whose own instruction it is: z80 for LD A,B on any CPU, z180 for MLT
    Form forms = Form::none;  // the documented set: only alias and lone_prefix

    constexpr std::span<const Operand> operand_list() const { return {operands, operand_count}; }
};

// Whether the instruction never goes on to the next one: a jump or return without condition.
constexpr bool ends_flow(const Instruction& instruction) {
    return !instruction.conditional &&
           (instruction.flow == Flow::jump || instruction.flow == Flow::return_);
}

// Upper-case Zilog names: "LD", "IXH", "AF'", "NZ"; "" for Mnemonic::unknown and
// Register::none.
KIRO_API std::string_view name_of(Mnemonic mnemonic);
KIRO_API std::string_view name_of(Register reg);
KIRO_API std::string_view name_of(Condition condition);

// Decodes the instruction at the start of bytes, which stands at address. Never reads
// past the end of bytes: an instruction cut short there has length 0. Every encoding has
// the length that a Z80 gives it, in both sets (DD 26 nn is three bytes); an encoding that
// the set does not decode has the unknown-instruction text, no operands and `documented`
// false. In the undocumented set its own forms have `documented` false and their names.
KIRO_API Instruction decode(std::span<const std::uint8_t> bytes, std::uint16_t address,
                            InstructionSet set = InstructionSet::documented);

// Decodes as the CPU runs the bytes: Cpu::z80 as decode above. A CPU's own instructions have
// its makers' counts where they are known, and `cpu` names it. The Z180 has no undocumented
// set; its own have the Z8018x manual's counts but INIM, INDM, INIMR and INDMR, and the Z80's
// instructions, which it runs in counts of its own, have 0 (not known: a Z80's count would be
// wrong on it). The Z80N runs the Z80's instructions in either set with their counts, and its
// own have the Next's makers' counts; its NEXTREG n,n fills both operands' values, its PUSH nn
// takes nn big-endian, and its JP (C) jumps where the port's value says: flow jump without a
// target or jump register. The R800 runs the Z80's undocumented forms but SLL, the DDCB copies
// and OUT (C),0; none of its counts is known: 0 for each instruction. The 8080 and 8085 decode
// their one page alike in both sets: a byte that begins no instruction of theirs (a Z80 prefix,
// JR, DJNZ, EX AF,AF', EXX, and on the 8080 RIM and SIM) is unknown and one byte long; their
// counts are the makers' (8080: MOV r,r 5; 8085: MOV r,r 4).
KIRO_API Instruction decode(std::span<const std::uint8_t> bytes, std::uint16_t address,
                            InstructionSet set, Cpu cpu);

// Decodes instructions one after another from the start of bytes (at address) into out,
// as decode would one by one; gives how many it wrote. Stops when out is full or before an
// instruction that bytes cut short.
KIRO_API std::size_t decode_many(std::span<const std::uint8_t> bytes, std::uint16_t address,
                                 std::span<Instruction> out,
                                 InstructionSet set = InstructionSet::documented);

// decode_many as the CPU runs the bytes, as decode(bytes, address, set, cpu) would one by one.
KIRO_API std::size_t decode_many(std::span<const std::uint8_t> bytes, std::uint16_t address,
                                 std::span<Instruction> out, InstructionSet set, Cpu cpu);

// The instructions of a buffer one after another, from its start address on, ending before
// an instruction that the buffer cuts short:
//     for (const kiro::Instruction& instruction : kiro::decode_all(bytes, 0x0100)) ...
class InstructionRange {
  public:
    class iterator {
      public:
        using value_type = Instruction;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        iterator(std::span<const std::uint8_t> rest, std::uint16_t address, InstructionSet set)
            : rest_(rest), set_(set), current_(decode(rest, address, set)) {}

        const Instruction& operator*() const { return current_; }
        const Instruction* operator->() const { return &current_; }
        iterator& operator++() {
            rest_ = rest_.subspan(current_.length);
            const auto next = static_cast<std::uint16_t>(current_.address + current_.length);
            // Made in place, not copied.
            ::new (&current_) Instruction(decode(rest_, next, set_));
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator& at, std::default_sentinel_t) {
            return at.current_.length == 0;
        }

      private:
        std::span<const std::uint8_t> rest_;
        InstructionSet set_ = InstructionSet::documented;
        Instruction current_;
    };

    InstructionRange(std::span<const std::uint8_t> bytes, std::uint16_t address, InstructionSet set)
        : bytes_(bytes), address_(address), set_(set) {}
    iterator begin() const { return {bytes_, address_, set_}; }
    std::default_sentinel_t end() const { return {}; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::uint16_t address_;
    InstructionSet set_;
};

inline InstructionRange decode_all(std::span<const std::uint8_t> bytes, std::uint16_t address,
                                   InstructionSet set = InstructionSet::documented) {
    return {bytes, address, set};
}

}  // namespace kiro
