// SPDX-License-Identifier: MIT
// A record's hex digits converted sixteen at a time: their values, the same digits in
// capitals for the listing's columns, and whether every one is a hex digit at all.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KIRO_DIGITS_SSE2 1
#endif

#include "decoder/hex_text.h"

namespace kiro {

inline constexpr std::size_t digit_step = 16;  // characters converted at a time

namespace detail {

// Sixteen characters: the eight pairs' values to bytes[0, 8) and the characters in capitals
// to capitals[0, 16); false when one of the first `needed` is no hex digit.
inline bool convert_sixteen(const char* digits, std::size_t needed, std::uint8_t* bytes,
                            char* capitals) {
#ifdef KIRO_DIGITS_SSE2
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits));
    const __m128i decimal = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __m128i is_decimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
    // 'A' to 'F' and 'a' to 'f' alike; no other character has 'a' to 'f' with bit 5 set.
    const __m128i letter =
        _mm_sub_epi8(_mm_or_si128(text, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    const auto valid =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is_decimal, is_letter)));
    const unsigned wanted = needed >= digit_step ? 0xFFFF : (1u << needed) - 1;
    if ((valid & wanted) != wanted) return false;
    const __m128i nibbles =
        _mm_or_si128(_mm_and_si128(is_decimal, decimal),
                     _mm_and_si128(is_letter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // A pair in a 16-bit lane has its first digit, the high nibble, in the low byte.
    const __m128i values = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(nibbles, 4), _mm_set1_epi16(0xF0)),
                                        _mm_srli_epi16(nibbles, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(values, values));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(capitals),
                     _mm_andnot_si128(_mm_and_si128(is_letter, _mm_set1_epi8(0x20)), text));
    return true;
#else
    for (std::size_t k = 0; k < needed && k < digit_step; ++k) {
        const char c = digits[k];
        if (hex_digit_value(c) == 0 && c != '0') return false;
    }
    for (std::size_t k = 0; k < digit_step / 2; ++k) {
        const int value = 16 * hex_digit_value(digits[2 * k]) + hex_digit_value(digits[2 * k + 1]);
        bytes[k] = static_cast<std::uint8_t>(value);
        capitals[2 * k] = hex_digit_char(static_cast<std::uint8_t>(value >> 4));
        capitals[2 * k + 1] = hex_digit_char(static_cast<std::uint8_t>(value & 15));
    }
    return true;
#endif
}

}  // namespace detail

// Converts `pairs` digit pairs at digits, of either case: values to bytes[0, pairs), the
// digits in capitals to capitals[0, 2 * pairs); false when a character is no hex digit.
// Reads up to digit_step - 1 characters past the pairs; writes up to digit_step / 2 - 1
// bytes and digit_step - 1 characters past them.
inline bool convert_digit_pairs(const char* digits, std::size_t pairs, std::uint8_t* bytes,
                                char* capitals) {
    const std::size_t characters = 2 * pairs;
    for (std::size_t k = 0; k < characters; k += digit_step) {
        if (!detail::convert_sixteen(digits + k, characters - k, bytes + k / 2, capitals + k)) {
            return false;
        }
    }
    return true;
}

}  // namespace kiro
