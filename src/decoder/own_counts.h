// SPDX-License-Identifier: MIT
// The makers' T-states of each CPU's own instructions, a table per CPU keyed by the entry: its
// mnemonic and the kind of its last operand (none without operands). An entry that its CPU's
// table does not hold has 0: not known. The R800 has none: its makers count in cycles of its
// own, which no table here holds.
#pragma once

#include "description.h"

namespace kiro::detail {

struct OwnCount {
    Mnemonic mnemonic;
    OperandKind last;
    std::uint8_t t_states;  // when a block instruction ends
    std::uint8_t taken;     // when it repeats; else the same
};

// The Z8018x (HD64180) manual's. INIM, INDM, INIMR and INDMR are left out: not known.
inline constexpr OwnCount z180_counts[] = {
    {Mnemonic::in0, OperandKind::port, 12, 12},
    {Mnemonic::out0, OperandKind::register8, 13, 13},
    {Mnemonic::tst, OperandKind::register8, 7, 7},
    {Mnemonic::tst, OperandKind::indirect, 10, 10},
    {Mnemonic::tst, OperandKind::immediate8, 9, 9},
    {Mnemonic::tstio, OperandKind::immediate8, 12, 12},
    {Mnemonic::mlt, OperandKind::register_pair, 17, 17},
    {Mnemonic::slp, OperandKind::none, 8, 8},
    {Mnemonic::otim, OperandKind::none, 14, 14},
    {Mnemonic::otdm, OperandKind::none, 14, 14},
    {Mnemonic::otimr, OperandKind::none, 14, 16},
    {Mnemonic::otdmr, OperandKind::none, 14, 16},
};

// The ZX Spectrum Next's makers', for each of the Z80N's own.
inline constexpr OwnCount z80n_counts[] = {
    {Mnemonic::swapnib, OperandKind::none, 8, 8},
    {Mnemonic::mirror, OperandKind::none, 8, 8},
    {Mnemonic::test, OperandKind::immediate8, 11, 11},
    {Mnemonic::bsla, OperandKind::register8, 8, 8},
    {Mnemonic::bsra, OperandKind::register8, 8, 8},
    {Mnemonic::bsrl, OperandKind::register8, 8, 8},
    {Mnemonic::bsrf, OperandKind::register8, 8, 8},
    {Mnemonic::brlc, OperandKind::register8, 8, 8},
    {Mnemonic::mul, OperandKind::register8, 8, 8},
    {Mnemonic::add, OperandKind::register8, 8, 8},      // ADD HL,A, DE,A, BC,A
    {Mnemonic::add, OperandKind::immediate16, 16, 16},  // ADD HL,nn, DE,nn, BC,nn
    {Mnemonic::push, OperandKind::immediate16, 23, 23},
    {Mnemonic::outinb, OperandKind::none, 16, 16},
    {Mnemonic::nextreg, OperandKind::immediate8, 20, 20},
    {Mnemonic::nextreg, OperandKind::register8, 17, 17},
    {Mnemonic::pixeldn, OperandKind::none, 8, 8},
    {Mnemonic::pixelad, OperandKind::none, 8, 8},
    {Mnemonic::setae, OperandKind::none, 8, 8},
    {Mnemonic::jp, OperandKind::port_c, 13, 13},
    {Mnemonic::ldix, OperandKind::none, 16, 16},
    {Mnemonic::ldws, OperandKind::none, 14, 14},
    {Mnemonic::lddx, OperandKind::none, 16, 16},
    {Mnemonic::ldirx, OperandKind::none, 16, 21},
    {Mnemonic::ldpirx, OperandKind::none, 16, 21},
    {Mnemonic::lddrx, OperandKind::none, 16, 21},
};

constexpr OperandKind last_operand_kind(const Entry& entry) {
    return entry.operand_count == 0 ? OperandKind::none
                                    : entry.operands[entry.operand_count - 1].kind;
}

// The entry with its counts from its CPU's table; 0 where the table has none.
template <std::size_t size>
constexpr Entry counted(Entry entry, const OwnCount (&counts)[size]) {
    if (entry.mnemonic == Mnemonic::unknown) return entry;
    entry.t_states = entry.t_states_taken = entry.t_states_indexed = 0;
    for (const OwnCount& count : counts) {
        if (count.mnemonic == entry.mnemonic && count.last == last_operand_kind(entry)) {
            entry.t_states = count.t_states;
            entry.t_states_taken = count.taken;
        }
    }
    return entry;
}

}  // namespace kiro::detail
