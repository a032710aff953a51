// SPDX-License-Identifier: MIT
// The line fragments of every page the listing reads, from the same pages the decoder's
// classic text comes from, with the listing's lengths.
#include "listing/line_fragments.h"

#include "decoder/hex_text.h"
#include "decoder/page_makers.h"

namespace kiro::detail {
namespace {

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
    fragment.is_prefix = form.is_prefix;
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

constexpr FragmentPage index_fragment_page(IndexContext context) {
    FragmentPage fragments = fragment_page(make_index_page(InstructionSet::documented, context));
    fragments[0xCB].by_fourth_byte = true;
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

}  // namespace

extern constexpr FragmentPage unprefixed_fragments = fragment_page(make_unprefixed_page());

extern constexpr FragmentPage prefixed_fragments[4] = {
    fragment_page(make_bit_page(InstructionSet::documented)),
    index_fragment_page(IndexContext::ix),
    fragment_page(make_extended_page(InstructionSet::documented)),
    index_fragment_page(IndexContext::iy),
};

// Every DD CB d op has the length that the DD page gives DD CB.
extern constexpr FragmentPage index_bit_fragments[2] = {
    fragment_page(make_index_bit_page(InstructionSet::documented, IndexContext::ix),
                  prefixed_fragments[1][0xCB].length),
    fragment_page(make_index_bit_page(InstructionSet::documented, IndexContext::iy),
                  prefixed_fragments[3][0xCB].length),
};

extern constexpr std::array<std::array<char, 4>, 256> relative_digits = make_relative_digits();

}  // namespace kiro::detail
