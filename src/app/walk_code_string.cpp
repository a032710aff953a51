// One-line and demo mode: a code string decoded instruction by instruction.
#include <cstdint>

#include "app/entry.h"
#include "decoder/decoder.h"
#include "platform/standard_output.h"

namespace kiro {
namespace {

// Positions at or past the end read as the digit 0, so a cut-short instruction still decodes.
std::uint8_t byte_at(std::string_view code, std::size_t position) {
    return static_cast<std::uint8_t>(position < code.size() ? hex_pair_value(code.substr(position))
                                                            : 0);
}

}  // namespace

void walk_code_string(std::string_view code) {
    std::size_t position = 0;
    while (position < code.size()) {
        std::uint8_t bytes[4] = {byte_at(code, position), 0, 0, 0};
        position += 2;
        int length = unprefixed_length(bytes[0]);
        if (length < 0) length = prefixed_length(bytes[0], byte_at(code, position));
        for (int k = 1; k < length; ++k, position += 2) bytes[k] = byte_at(code, position);

        const InstructionText text = decode_instruction(bytes[0], bytes[1], bytes[2], bytes[3]);
        char line[InstructionText::capacity + 1];
        const std::string_view view = text.view();
        view.copy(line, view.size());
        line[view.size()] = '\n';
        write_output({line, view.size() + 1});
    }
}

}  // namespace kiro
