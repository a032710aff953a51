// SPDX-License-Identifier: MIT
// The decode and text of instructions whose text depends on their bytes alone, kept by
// their bytes: real code repeats them, and a hit costs a hash and a copy in place of a
// decode and a format. That is every instruction but JR and DJNZ: an absolute address is
// in the bytes, and what names it stays the same for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "kiro/decoder.h"

namespace kiro::disasm {

class InstructionCache {
  public:
    // Whether the text of instruction is the same wherever it stands.
    static bool keeps(const Instruction& instruction) {
        for (const Operand& operand : instruction.operand_list())
            if (operand.kind == OperandKind::relative) return false;
        return true;
    }

    // The kept decode of the size bytes at bytes, moved to address, and its text; null
    // where none is kept. Both stay until the next keep. Four bytes must be there to read,
    // whatever size is.
    const Instruction* find(const std::uint8_t* bytes, std::size_t size, std::uint16_t address,
                            std::string_view& text) {
        const std::uint32_t key = key_of(little_endian(bytes), size);
        Entry& entry = entries_[slot(key)];
        if (entry.key != key || entry.text_size == 0) return nullptr;
        entry.instruction.address = address;
        text = {entry.text, entry.text_size};
        return &entry.instruction;
    }

    void keep(const Instruction& instruction, std::string_view text) {
        if (text.empty() || text.size() > sizeof(Entry::text)) return;
        const std::uint32_t key = key_of(little_endian(instruction.bytes), instruction.length);
        Entry& entry = entries_[slot(key)];
        entry.key = key;
        entry.instruction = instruction;
        std::memcpy(entry.text, text.data(), text.size());
        entry.text_size = static_cast<std::uint8_t>(text.size());
    }

  private:
    static constexpr int slot_bits = 12;
    static constexpr std::size_t slots = std::size_t{1} << slot_bits;

    struct Entry {
        std::uint32_t key = 0;
        Instruction instruction;
        char text[32];
        std::uint8_t text_size = 0;  // 0: empty
    };

    // Four bytes from the first, the first lowest (one load on a little-endian host).
    static std::uint32_t little_endian(const std::uint8_t* bytes) {
        return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
               std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    }

    // The bytes of an instruction of 1 to 3 bytes and its length, or of 4 bytes alone:
    // distinct for every instruction (its first bytes give its length).
    static std::uint32_t key_of(std::uint32_t word, std::size_t size) {
        if (size >= 4) return word;
        const std::uint32_t kept = word & ((std::uint32_t{1} << 8 * size) - 1);
        return kept | static_cast<std::uint32_t>(size) << 24;
    }

    static std::size_t slot(std::uint32_t key) { return (key * 0x9E3779B1u) >> (32 - slot_bits); }

    std::unique_ptr<Entry[]> entries_ = std::make_unique<Entry[]>(slots);
};

}  // namespace kiro::disasm
