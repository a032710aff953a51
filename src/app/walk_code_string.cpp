// SPDX-License-Identifier: MIT
// One-line and demo mode: a code string decoded instruction by instruction.
#include <cstdint>

#include "app/modes.h"
#include "decoder/lookup.h"
#include "platform/standard_output.h"

namespace kiro::app {
namespace {

// Positions at or past the end read as the digit 0, so a cut-short instruction still decodes.
std::uint8_t byte_at(std::string_view code, std::size_t position) {
    return static_cast<std::uint8_t>(
        position < code.size() ? lookup::hex_pair_value(code.substr(position)) : 0);
}

}  // namespace

void walk_code_string(std::string_view code) {
    std::size_t position = 0;
    while (position < code.size()) {
        std::uint8_t bytes[4] = {byte_at(code, position), 0, 0, 0};
        position += 2;
        int length = lookup::unprefixed_length(bytes[0]);
        if (length < 0) length = lookup::prefixed_length(bytes[0], byte_at(code, position));
        for (int k = 1; k < length; ++k, position += 2) bytes[k] = byte_at(code, position);

        // The text goes straight into standard output's buffer, its line end behind it.
        char* line = platform::output_space(InstructionText::capacity + 1);
        const std::size_t text_length =
            lookup::write_instruction_text(line, bytes[0], bytes[1], bytes[2], bytes[3]);
        line[text_length] = '\n';
        platform::commit_output(text_length + 1);
    }
}

}  // namespace kiro::app
