// SPDX-License-Identifier: MIT
// Reading an address in any of the usual spellings.
#include "source/address_text.h"

#include "decoder/hex_text.h"

namespace kiro::disasm {
namespace {

// Turns typed text into numbers, addresses, banked addresses and inline extents, with an empty
// optional for whatever does not fit. The readers build on one another: parse_number settles the
// base and the digits, parse_address narrows its result to 16 bits, and the banked and inline
// readers split or match their text first and then call these two. Nothing is shared between
// calls.
int digit_value(char c, int base) {
    const int value = detail::hex_digit(c);
    return value < base ? value : -1;
}

}  // namespace

std::optional<std::uint32_t> parse_number(std::string_view text) {
    // At most one hex mark is taken off: 10h gives 16, but in 0x10h the h stays behind and is
    // refused as a digit.
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.ends_with('h') || text.ends_with('H')) {
        base = 16;
        text.remove_suffix(1);
    }
    // Any number of leading zeros: the value itself is checked digit by digit.
    if (text.empty()) return {};
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = digit_value(c, base);
        if (digit < 0) return {};
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the value before a step fits 32 bits and the 64-bit product
        // cannot overflow, however long the text.
        if (value > 0xFFFFFFFF) return {};
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint16_t> parse_address(std::string_view text) {
    const std::optional<std::uint32_t> value = parse_number(text);
    if (!value || *value > 0xFFFF) return {};
    return static_cast<std::uint16_t>(*value);
}

std::optional<BankedAddress> parse_banked_address(std::string_view text) {
    const std::size_t colon = text.find(':');
    BankedAddress banked;
    if (colon != std::string_view::npos) {
        const std::optional<std::uint32_t> bank = parse_number(text.substr(0, colon));
        // The limit also keeps a written bank from ever equalling no_bank.
        if (!bank || *bank > 0xFFFF) return {};
        banked.bank = *bank;
        text.remove_prefix(colon + 1);
    }
    // A second colon stays in this text and is refused as a digit; 3:0x4010 leaves 0x4010 here.
    const std::optional<std::uint16_t> address = parse_address(text);
    if (!address) return {};
    banked.address = *address;
    return banked;
}

std::optional<InlineData> parse_inline_extent(std::string_view extent) {
    if (extent == "string") return InlineData{0, InlineKind::string, 0};
    if (extent == "bit7") return InlineData{0, InlineKind::bit7, 0};
    const std::optional<std::uint32_t> count = parse_number(extent);
    if (!count || *count == 0 || *count > 255) return {};
    return InlineData{0, InlineKind::count, static_cast<std::uint8_t>(*count)};
}

const char inline_extent_error[] = "(a count 1-255, string or bit7)";

}  // namespace kiro::disasm
