// SPDX-License-Identifier: MIT
// Where banks are seen, and which bank an address belongs to.
#include "disasm/bank_layout.h"

#include <algorithm>

#include "source/address_text.h"

namespace kiro::disasm {
namespace {

// Fills from the last digit backwards, so short values keep leading zeros, 1A in four digits being
// 001A, and digits beyond the width are dropped.
std::string hex(std::uint32_t value, int digits) {
    static constexpr char hex_digits[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int k = digits - 1; k >= 0; --k, value >>= 4)
        text[static_cast<std::size_t>(k)] = hex_digits[value & 0xF];
    return text;
}

}  // namespace

MapperPreset mapper_preset(Mapper mapper) {
    switch (mapper) {
        case Mapper::none: break;
        case Mapper::ascii8: return {0x2000, 0x4000, 0x4000, false};
        case Mapper::ascii16: return {0x4000, 0x4000, 0x4000, false};
        case Mapper::konami: return {0x2000, 0x4000, 0x6000, true};
        case Mapper::konami_scc: return {0x2000, 0x4000, 0x4000, false};
    }
    return {};
}

// Fills the layout and returns an empty string, or the reason for refusing; after a refusal the
// layout may be only partly filled. The size divides, so it must not be 0.
std::string make_layout(std::uint32_t size, std::uint32_t total, std::uint16_t origin,
                        std::uint16_t window, std::span<const std::uint32_t> fixed,
                        BankLayout& layout) {
    layout.size = size;
    layout.total = total;
    // Rounds up, so a short last bank counts: 5000 bytes in banks of 2000, both hexadecimal, make
    // 3.
    const std::uint32_t count = (total + size - 1) / size;
    layout.fixed.assign(count, 0);
    for (const std::uint32_t bank : fixed) {
        if (bank >= count)
            return "--fixed: no bank " + std::to_string(bank) + " (banks 0 to " +
                   std::to_string(count - 1) + ")";
        layout.fixed[bank] = 1;
    }
    // Built from the flags and not from the argument, which leaves the list ascending and without
    // duplicates.
    layout.fixed_list.clear();
    for (std::uint32_t bank = 0; bank < count; ++bank)
        if (layout.fixed[bank]) layout.fixed_list.push_back(bank);
    layout.base.assign(count, window);
    // The count stands for "none found yet"; the first bank that is not fixed replaces it.
    layout.start = count;
    for (std::uint32_t bank = 0; bank < count; ++bank) {
        if (layout.fixed[bank]) {
            // Computed in 64 bits and checked before the cast, since a wrapped address could look
            // valid.
            const std::uint64_t at = origin + std::uint64_t{bank} * size;
            if (at > 0xFFFF) return placement_refusal(layout, bank, 0x10000);
            layout.base[bank] = static_cast<std::uint16_t>(at);
        } else if (layout.start == count) {
            layout.start = bank;
        }
        if (std::string refusal = placement_refusal(layout, bank, layout.base[bank]);
            !refusal.empty())
            return refusal;
    }
    // Every bank is fixed: bank 0 keeps the index valid.
    if (layout.start == count) layout.start = 0;
    return {};
}

// The bank must exist, or the unsigned subtraction wraps. In the example of 5000 bytes, bank 2 has
// only 1000.
std::uint32_t bank_length(const BankLayout& layout, std::uint32_t bank) {
    return std::min(layout.size, layout.total - bank * layout.size);
}

// The first comparison keeps the subtraction from wrapping below the base.
bool bank_holds(const BankLayout& layout, std::uint32_t bank, std::uint32_t address) {
    return address >= layout.base[bank] && address - layout.base[bank] < bank_length(layout, bank);
}

std::string placement_refusal(const BankLayout& layout, std::uint32_t bank, std::uint32_t address) {
    // The end is exclusive: 2000 bytes at E000 end at 10000 and still fit.
    if (address + bank_length(layout, bank) <= 0x10000) return {};
    return "bank " + std::to_string(bank) + " of " + std::to_string(bank_length(layout, bank)) +
           " bytes at " + hex(address, address > 0xFFFF ? 5 : 4) + " passes FFFF";
}

// Fixed banks are asked first and win where they overlap the window; of the others, only the start
// bank is ever given.
std::uint32_t bank_of(const BankLayout& layout, std::uint16_t address) {
    for (const std::uint32_t bank : layout.fixed_list)
        if (bank_holds(layout, bank, address)) return bank;
    return bank_holds(layout, layout.start, address) ? layout.start : no_bank;
}

bool seen_from(const BankLayout& layout, std::uint32_t owner, std::uint32_t bank) {
    return owner == no_bank || owner == bank || layout.fixed[owner];
}

std::string bank_number(const BankLayout& layout, std::uint32_t bank) {
    // 256 banks end at FF and still fit two digits.
    return hex(bank, bank_count(layout) > 256 ? 4 : 2);
}

std::string bank_file_name(std::string_view name, std::string_view number) {
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    // A dot in a directory name or at the start of the file name opens no extension: a/game.rom
    // with 03 gives a/game_03.rom, but .rom gives .rom_03.
    const bool extension =
        dot != std::string_view::npos && dot > (slash == std::string_view::npos ? 0 : slash + 1);
    const std::size_t at = extension ? dot : name.size();
    return std::string(name.substr(0, at)) + "_" + std::string(number) +
           std::string(name.substr(at));
}

}  // namespace kiro::disasm
