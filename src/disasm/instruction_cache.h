// SPDX-License-Identifier: MIT
// The decode and text of instructions whose text depends on their bytes alone (no address,
// no value a symbol could name), kept by their bytes: real code repeats them, and a hit
// costs a hash and a copy in place of a decode and a format.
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
        if (instruction.target) return false;
        for (const Operand& operand : instruction.operand_list())
            if (operand.kind == OperandKind::immediate16 || operand.kind == OperandKind::memory ||
                operand.kind == OperandKind::relative)
                return false;
        return true;
    }

    // The kept decode of bytes (moved to address) and its text, or false.
    bool find(const std::uint8_t* bytes, std::size_t size, std::uint16_t address,
              Instruction& instruction, std::string_view& text) const {
        const Entry& entry = entries_[slot(bytes, size)];
        if (entry.text_size == 0 || entry.instruction.length != size ||
            std::memcmp(entry.instruction.bytes, bytes, size) != 0)
            return false;
        instruction = entry.instruction;
        instruction.address = address;
        text = {entry.text, entry.text_size};
        return true;
    }

    void keep(const Instruction& instruction, std::string_view text) {
        if (text.empty() || text.size() > sizeof(Entry::text)) return;
        Entry& entry = entries_[slot(instruction.bytes, instruction.length)];
        entry.instruction = instruction;
        std::memcpy(entry.text, text.data(), text.size());
        entry.text_size = static_cast<std::uint8_t>(text.size());
    }

  private:
    static constexpr std::size_t slots = 2048;

    struct Entry {
        Instruction instruction;
        char text[32];
        std::uint8_t text_size = 0;  // 0: empty
    };

    static std::size_t slot(const std::uint8_t* bytes, std::size_t size) {
        std::uint32_t key = static_cast<std::uint32_t>(size);
        for (std::size_t k = 0; k < size; ++k) key = key * 0x9E3779B1u + bytes[k];
        return (key ^ key >> 15) & (slots - 1);
    }

    std::unique_ptr<Entry[]> entries_ = std::make_unique<Entry[]>(slots);
};

}  // namespace kiro::disasm
