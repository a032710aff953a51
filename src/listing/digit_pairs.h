// SPDX-License-Identifier: MIT
// A record's hex digits converted a block at a time: their values, the same digits in
// capitals for the listing's columns, and whether every one is a hex digit at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KIRO_DIGITS_SSE2 1
#endif

#include "decoder/hex_text.h"

namespace kiro::listing {

inline constexpr std::size_t digit_step = 32;  // characters converted at a time

namespace detail {

// A character at a time, where the processor has no 16-byte vectors (and to test those).
inline bool convert_step_portable(const char* digits, std::size_t needed, std::uint8_t* bytes,
                                  char* capitals) {
    for (std::size_t k = 0; k < needed && k < digit_step; ++k) {
        if (kiro::detail::hex_digit(digits[k]) < 0) return false;
    }
    for (std::size_t k = 0; k < digit_step / 2; ++k) {
        const int value = 16 * kiro::detail::hex_digit_value(digits[2 * k]) +
                          kiro::detail::hex_digit_value(digits[2 * k + 1]);
        bytes[k] = static_cast<std::uint8_t>(value);
        capitals[2 * k] = kiro::detail::hex_digit_char(static_cast<std::uint8_t>(value >> 4));
        capitals[2 * k + 1] = kiro::detail::hex_digit_char(static_cast<std::uint8_t>(value & 15));
    }
    return true;
}

inline bool convert_eight_portable(const char* digits, std::uint8_t* bytes) {
    std::uint8_t values[digit_step / 2];
    char capitals[digit_step];
    if (!convert_step_portable(digits, 8, values, capitals)) return false;
    std::memcpy(bytes, values, 4);
    return true;
}

#ifdef KIRO_DIGITS_SSE2
// Sixteen characters: the mask of those that are hex digits, their values as eight bytes in
// the low half of `values`, and the characters in capitals.
inline unsigned convert_sixteen(__m128i text, __m128i& values, __m128i& capitals) {
    const __m128i decimal = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __m128i is_decimal = _mm_cmpeq_epi8(_mm_min_epu8(decimal, _mm_set1_epi8(9)), decimal);
    // 'A' to 'F' and 'a' to 'f' alike; no other character is 'a' to 'f' with bit 5 set.
    const __m128i letter =
        _mm_sub_epi8(_mm_or_si128(text, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    // A digit's value is its low four bits, plus 9 for a letter.
    const __m128i nibbles = _mm_add_epi8(_mm_and_si128(text, _mm_set1_epi8(15)),
                                         _mm_and_si128(is_letter, _mm_set1_epi8(9)));
    // A pair in a 16-bit lane has its first digit, the high nibble, in the low byte.
    values = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(nibbles, 4), _mm_set1_epi16(0xF0)),
                          _mm_srli_epi16(nibbles, 8));
    capitals = _mm_andnot_si128(_mm_and_si128(is_letter, _mm_set1_epi8(0x20)), text);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is_decimal, is_letter)));
}

// 32 characters: their 16 values and capitals written; false when one of the first
// `needed` is no hex digit.
inline bool convert_step(const char* digits, std::size_t needed, std::uint8_t* bytes,
                         char* capitals) {
    __m128i low_values, high_values, low_capitals, high_capitals;
    const auto* text = reinterpret_cast<const __m128i*>(digits);
    const std::uint32_t valid =
        convert_sixteen(_mm_loadu_si128(text), low_values, low_capitals) |
        convert_sixteen(_mm_loadu_si128(text + 1), high_values, high_capitals) << 16;
    const std::uint32_t wanted =
        needed >= digit_step ? 0xFFFFFFFF : (std::uint32_t{1} << needed) - 1;
    auto* capital_text = reinterpret_cast<__m128i*>(capitals);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_packus_epi16(low_values, high_values));
    _mm_storeu_si128(capital_text, low_capitals);
    _mm_storeu_si128(capital_text + 1, high_capitals);
    return (valid & wanted) == wanted;
}

// The four values of eight digits, of either case; false when one is no hex digit.
inline bool convert_eight(const char* digits, std::uint8_t* bytes) {
    __m128i values, capitals;
    const unsigned valid = convert_sixteen(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(digits)), values, capitals);
    const int four = _mm_cvtsi128_si32(_mm_packus_epi16(values, values));
    std::memcpy(bytes, &four, 4);
    return (valid & 0xFF) == 0xFF;
}
#else
inline bool convert_step(const char* digits, std::size_t needed, std::uint8_t* bytes,
                         char* capitals) {
    return convert_step_portable(digits, needed, bytes, capitals);
}

inline bool convert_eight(const char* digits, std::uint8_t* bytes) {
    return convert_eight_portable(digits, bytes);
}
#endif

}  // namespace detail

// Converts `pairs` digit pairs at digits, of either case: values to bytes[0, pairs), the
// digits in capitals to capitals[0, 2 * pairs); false when a character is no hex digit.
// Reads up to digit_step - 1 characters past the pairs; writes up to digit_step / 2 - 1
// bytes and digit_step - 1 characters past them.
inline bool convert_digit_pairs(const char* digits, std::size_t pairs, std::uint8_t* bytes,
                                char* capitals) {
    const std::size_t characters = 2 * pairs;
    std::size_t k = 0;
    for (; k + digit_step <= characters; k += digit_step) {
        if (!detail::convert_step(digits + k, digit_step, bytes + k / 2, capitals + k))
            return false;
    }
    return k == characters ||
           detail::convert_step(digits + k, characters - k, bytes + k / 2, capitals + k);
}

}  // namespace kiro::listing
