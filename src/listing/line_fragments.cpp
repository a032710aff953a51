// SPDX-License-Identifier: MIT
// The line fragments of every page the listing reads, from the same pages the decoder's
// classic text comes from, with the listing's lengths.
#include "listing/line_fragments.h"

#include "decoder/hex_text.h"
#include "decoder/page_makers.h"

namespace kiro::listing::detail {
namespace {

// Built from the decoder's pages and templates.
using namespace kiro::detail;

constexpr void put_chars(char* at, std::string_view chars) {
    for (std::size_t k = 0; k < chars.size(); ++k) at[k] = chars[k];
}

// A digit pair of the digit table, for value.
constexpr std::string_view digit_pair(DigitTable table, std::uint8_t value) {
    return {digit_pieces.data() + table + 2 * value, 2};
}

// The fragment of a template whose instruction the listing gives `length` bytes. An operand
// byte past the length reads as 0 for the text: its digits are fixed here.
constexpr LineFragment line_fragment(const TextTemplate& form, int length) {
    LineFragment fragment;
    fragment.length = static_cast<std::uint8_t>(length > 0 ? length : 1);
    const std::size_t text_length = form.text.length;
    put_chars(fragment.piece, " :");
    put_chars(fragment.piece + 2, {form.text.chars, text_length});
    put_chars(fragment.piece + 2 + text_length, " \n ");
    fragment.line_length = static_cast<std::uint8_t>(piece_column + 2 + text_length + 2);
    const auto spare = static_cast<std::uint8_t>(fragment.line_length + head_column);
    fragment.digits_at[0] = fragment.digits_at[1] = spare;
    int digit_patches = 0;
    for (int k = 0; k < form.patch_count; ++k) {
        const Patch& patch = form.patches[k];
        const int byte = 1 + static_cast<int>(patch.source) / 8;
        const auto at = static_cast<std::uint8_t>(piece_column + 2 + patch.position);
        if (byte >= length) {
            put_chars(fragment.piece + 2 + patch.position, digit_pair(patch.table, 0));
        } else if (patch.table == byte_digits) {
            fragment.digits_at[digit_patches] = at;
            fragment.digits_from[digit_patches++] = static_cast<std::uint8_t>(2 * byte);
        } else if (patch.table == relative_high) {  // the low half follows it
            fragment.relative_at = at;
            fragment.relative_from = static_cast<std::uint8_t>(byte);
        }
    }
    return fragment;
}

constexpr FragmentPage fragment_page(const Page& page, int fixed_length = 0) {
    FragmentPage fragments{};
    for (int value = 0; value < 256; ++value) {
        fragments[value] = line_fragment(
            page.templates[value], fixed_length != 0 ? fixed_length : page.listing_lengths[value]);
    }
    return fragments;
}

constexpr FragmentPage index_fragment_page(const Page& page, const FragmentPage& bit_page) {
    FragmentPage fragments = fragment_page(page);
    fragments[index_bit_escape].page = bit_page.data();
    return fragments;
}

constexpr FragmentPage index_bit_fragment_page(IndexContext context) {
    return fragment_page(make_index_bit_page(InstructionSet::documented, context),
                         index_bit_length);
}

// The unprefixed page hands each prefix over to its page.
constexpr FragmentPage unprefixed_fragment_page(const FragmentPage (&prefixed)[4]) {
    FragmentPage fragments = fragment_page(make_unprefixed_page());
    for (const std::uint8_t prefix : {0xCB, 0xDD, 0xED, 0xFD}) {
        fragments[prefix].page = prefixed[(prefix >> 4) & 3].data();
    }
    return fragments;
}

constexpr std::array<std::array<char, 4>, 256> make_relative_digits() {
    std::array<std::array<char, 4>, 256> digits{};
    for (int value = 0; value < 256; ++value) {
        const auto d = static_cast<std::uint8_t>(value);
        put_chars(digits[value].data(), digit_pair(relative_high, d));
        put_chars(digits[value].data() + 2, digit_pair(relative_low, d));
    }
    return digits;
}

constexpr FragmentPage index_bit_fragments[2] = {index_bit_fragment_page(IndexContext::ix),
                                                 index_bit_fragment_page(IndexContext::iy)};

// CB, DD, ED and FD by their bits 5 and 4.
constexpr FragmentPage prefixed_fragments[4] = {
    fragment_page(make_bit_page(InstructionSet::documented)),
    index_fragment_page(make_index_page(InstructionSet::documented, IndexContext::ix),
                        index_bit_fragments[0]),
    fragment_page(make_extended_page(InstructionSet::documented)),
    index_fragment_page(make_index_page(InstructionSet::documented, IndexContext::iy),
                        index_bit_fragments[1]),
};

}  // namespace

extern constexpr FragmentPage unprefixed_fragments = unprefixed_fragment_page(prefixed_fragments);

extern constexpr std::array<std::array<char, 4>, 256> relative_digits = make_relative_digits();

}  // namespace kiro::listing::detail
