// SPDX-License-Identifier: MIT
// Intel's mnemonics for the 8080's and 8085's instructions, as asm80 takes them: MOV, MVI,
// LXI, Jcc, PCHL, PUSH PSW, RST 7.
#pragma once

#include "mnemonic_table.h"

namespace kiro::detail {
namespace intel {

// Maps Zilog forms to Intel spellings as a table of rows, each with a mnemonic, up to two operand
// patterns, the Intel name and a mask of the operands to write. The pattern helpers and constants
// feed as(), which makes a row. first_respellings then records at compile time where each
// mnemonic's run of rows begins, and intel_mnemonics joins rows, index and register names. Rows of
// one mnemonic must stay together, since a split run fails the build.
constexpr OperandPattern any(OperandKind kind) { return {kind}; }
// Ties the pattern to one register, for forms whose Intel name already implies it: LDA stands for
// A, LHLD for HL.
constexpr OperandPattern only(OperandKind kind, Register reg) { return {kind, reg}; }

inline constexpr OperandPattern r8 = any(OperandKind::register8);
inline constexpr OperandPattern rp16 = any(OperandKind::register_pair);
// (HL) has the kind indirect, so r8 does not cover it; an instruction that takes either needs a
// row for each, as ADD has.
inline constexpr OperandPattern m = only(OperandKind::indirect, Register::hl);
inline constexpr OperandPattern a = only(OperandKind::register8, Register::a);
inline constexpr OperandPattern hl = only(OperandKind::register_pair, Register::hl);
inline constexpr OperandPattern n8 = any(OperandKind::immediate8);
// The value nn itself, jump and call targets included; the operand (nn) of LDA or SHLD is matched
// by address instead.
inline constexpr OperandPattern n16 = any(OperandKind::immediate16);
inline constexpr OperandPattern address = any(OperandKind::memory);
inline constexpr OperandPattern port = any(OperandKind::port);
// The condition's bit stays clear in its rows: JP NZ,nn has the mask second, so only nn is written
// after the mnemonic.
inline constexpr OperandPattern cc = any(OperandKind::condition);

// Without patterns the row is a form without operands, such as EI. Here first and second are
// patterns; the constants of the same names further down are bits of written.
constexpr Respelling as(Mnemonic zilog, std::string_view name, std::uint8_t written = 0,
                        OperandPattern first = {}, OperandPattern second = {}) {
    return {zilog, {first, second}, name, written};
}

// Bits of Respelling::written.
inline constexpr std::uint8_t none = 0, first = 1, second = 2, both = 3;

// The 13 ld rows come first, so first[ld] is 0 and first[add] is 13. The masks leave out what the
// Intel name implies: ADD A,B has the mask second and becomes ADD B, while SUB B, with its single
// operand, has first. LD A,(HL) fits both MOV r8,m and the later LDAX row, so a search that takes
// the first fit needs the MOV rows ahead.
inline constexpr Respelling intel_respellings[] = {
    as(Mnemonic::ld, "MOV", both, r8, r8),
    as(Mnemonic::ld, "MOV", both, r8, m),
    as(Mnemonic::ld, "MOV", both, m, r8),
    as(Mnemonic::ld, "MVI", both, r8, n8),
    as(Mnemonic::ld, "MVI", both, m, n8),
    as(Mnemonic::ld, "LXI", both, rp16, n16),
    as(Mnemonic::ld, "LDA", second, a, address),
    as(Mnemonic::ld, "STA", first, address, a),
    as(Mnemonic::ld, "LHLD", second, hl, address),
    as(Mnemonic::ld, "SHLD", first, address, hl),
    as(Mnemonic::ld, "LDAX", second, a, any(OperandKind::indirect)),  // (BC), (DE)
    as(Mnemonic::ld, "STAX", first, any(OperandKind::indirect), a),
    as(Mnemonic::ld, "SPHL", none, only(OperandKind::register_pair, Register::sp), hl),
    as(Mnemonic::add, "ADD", second, a, r8),
    as(Mnemonic::add, "ADD", second, a, m),
    as(Mnemonic::add, "ADI", second, a, n8),
    as(Mnemonic::add, "DAD", second, hl, rp16),
    as(Mnemonic::adc, "ADC", second, a, r8),
    as(Mnemonic::adc, "ADC", second, a, m),
    as(Mnemonic::adc, "ACI", second, a, n8),
    as(Mnemonic::sub, "SUB", first, r8),
    as(Mnemonic::sub, "SUB", first, m),
    as(Mnemonic::sub, "SUI", first, n8),
    as(Mnemonic::sbc, "SBB", second, a, r8),
    as(Mnemonic::sbc, "SBB", second, a, m),
    as(Mnemonic::sbc, "SBI", second, a, n8),
    as(Mnemonic::and_, "ANA", first, r8),
    as(Mnemonic::and_, "ANA", first, m),
    as(Mnemonic::and_, "ANI", first, n8),
    as(Mnemonic::xor_, "XRA", first, r8),
    as(Mnemonic::xor_, "XRA", first, m),
    as(Mnemonic::xor_, "XRI", first, n8),
    as(Mnemonic::or_, "ORA", first, r8),
    as(Mnemonic::or_, "ORA", first, m),
    as(Mnemonic::or_, "ORI", first, n8),
    as(Mnemonic::cp, "CMP", first, r8),
    as(Mnemonic::cp, "CMP", first, m),
    as(Mnemonic::cp, "CPI", first, n8),
    as(Mnemonic::inc, "INR", first, r8),
    as(Mnemonic::inc, "INR", first, m),
    as(Mnemonic::inc, "INX", first, rp16),
    as(Mnemonic::dec, "DCR", first, r8),
    as(Mnemonic::dec, "DCR", first, m),
    as(Mnemonic::dec, "DCX", first, rp16),
    as(Mnemonic::jp, "JMP", first, n16),
    as(Mnemonic::jp, "J", second, cc, n16),
    as(Mnemonic::jp, "PCHL", none, m),
    as(Mnemonic::call, "CALL", first, n16),
    as(Mnemonic::call, "C", second, cc, n16),
    as(Mnemonic::ret, "RET"),
    as(Mnemonic::ret, "R", none, cc),
    as(Mnemonic::rst, "RST", first, any(OperandKind::restart)),
    as(Mnemonic::ex, "XCHG", none, only(OperandKind::register_pair, Register::de), hl),
    as(Mnemonic::ex, "XTHL", none, only(OperandKind::indirect, Register::sp), hl),
    as(Mnemonic::push, "PUSH", first, rp16),
    as(Mnemonic::pop, "POP", first, rp16),
    as(Mnemonic::in, "IN", second, a, port),
    as(Mnemonic::out, "OUT", first, port, a),
    as(Mnemonic::ei, "EI"),
    as(Mnemonic::di, "DI"),
    as(Mnemonic::halt, "HLT"),
    as(Mnemonic::nop, "NOP"),
    as(Mnemonic::rlca, "RLC"),
    as(Mnemonic::rrca, "RRC"),
    as(Mnemonic::rla, "RAL"),
    as(Mnemonic::rra, "RAR"),
    as(Mnemonic::daa, "DAA"),
    as(Mnemonic::cpl, "CMA"),
    as(Mnemonic::scf, "STC"),
    as(Mnemonic::ccf, "CMC"),
    as(Mnemonic::rim, "RIM"),
    as(Mnemonic::sim, "SIM"),
};

}  // namespace intel

// B C D E H L A; the pairs by their first register, AF as PSW; (BC), (DE) and (HL) as B, D, M.
inline constexpr MnemonicTable intel_mnemonics{
    .respellings = intel::intel_respellings,
    .first = first_respellings(intel::intel_respellings),
    .registers = {"", "B", "C", "D", "E", "H", "L", "A", "",   "",
                  "", "",  "",  "",  "",  "B", "D", "H", "SP", "PSW"},
    .through = {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "B", "D", "M"},
    .bare_addresses = true,
    .restart_numbers = true,
};

}  // namespace kiro::detail
