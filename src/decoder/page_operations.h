// The page operations behind decode_instruction. Each page's texts are made by its rules,
// in its own file; these operations only pick a template and fill it in, inline, so that
// decoding takes no call at all.
#pragma once

#include <array>
#include <cstdint>

#include "instruction_text.h"
#include "text_template.h"

namespace kiro {

enum class IndexRegister : std::uint8_t { ix, iy };

namespace detail {
extern const std::array<TextTemplate, 256> bit_templates;
extern const std::array<TextTemplate, 256> extended_templates;
extern const std::array<TextTemplate, 256> index_templates[2];      // by IndexRegister
extern const std::array<TextTemplate, 256> index_bit_templates[2];  // by IndexRegister
}  // namespace detail

// Each page's template for the bytes that choose it.
inline const TextTemplate& bit_page_template(std::uint8_t b1) { return detail::bit_templates[b1]; }

inline const TextTemplate& extended_page_template(std::uint8_t b1) {
    return detail::extended_templates[b1];
}

inline const TextTemplate& index_bit_page_template(std::uint8_t operation, IndexRegister index) {
    return detail::index_bit_templates[static_cast<int>(index)][operation];
}

// Second byte CB is the bit form, chosen by the fourth byte.
inline const TextTemplate& index_page_template(std::uint8_t b1, std::uint8_t b3,
                                               IndexRegister index) {
    if (b1 == 0xCB) return index_bit_page_template(b3, index);
    return detail::index_templates[static_cast<int>(index)][b1];
}

// Every CB text is whole in its template: only b1 matters.
inline InstructionText decode_bit_page(std::uint8_t b1) { return bit_page_template(b1).text; }

inline InstructionText decode_extended_page(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return fill_template(extended_page_template(b1), b1, b2, b3);
}

inline InstructionText decode_index_bit_page(std::uint8_t displacement, std::uint8_t operation,
                                             IndexRegister index) {
    return fill_template(index_bit_page_template(operation, index), 0xCB, displacement, operation);
}

inline InstructionText decode_index_page(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                         IndexRegister index) {
    return fill_template(index_page_template(b1, b3, index), b1, b2, b3);
}

}  // namespace kiro
