// SPDX-License-Identifier: MIT
// Fuzzes the decoder with arbitrary bytes (lengths and texts for every instruction, and the
// structured decode) and the code-string walker with the same bytes as text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/modes.h"
#include "discard_output.h"
#include "kiro/decoder.h"
#include "kiro/kiro.h"
#include "platform/standard_output.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

// Every instruction has a length the walker can take and a text in the common form.
void decode_bytes(const std::uint8_t* data, std::size_t size) {
    const auto byte_at = [&](std::size_t position) -> std::uint8_t {
        return position < size ? data[position] : 0;
    };
    for (std::size_t position = 0; position < size;) {
        const std::uint8_t op = data[position];
        int length = kiro::unprefixed_length(op);
        if (length < 0) length = kiro::prefixed_length(op, byte_at(position + 1));
        check(length >= 1 && length <= 4);
        const std::uint8_t b1 = length > 1 ? byte_at(position + 1) : 0;
        const std::uint8_t b2 = length > 2 ? byte_at(position + 2) : 0;
        const std::uint8_t b3 = length > 3 ? byte_at(position + 3) : 0;
        const kiro::InstructionText text = kiro::decode_instruction(op, b1, b2, b3);
        const std::string_view view = text.view();
        check(view.size() >= 3 && view.size() <= 17 && view[0] == ' ');
        // Bytes past the instruction never change its text.
        check(kiro::decode_instruction(op, b1, length > 2 ? b2 : 0xFF, length > 3 ? b3 : 0xFF) ==
              view);
        position += static_cast<std::size_t>(length);
    }
}

// The structured decode through the C interface, in both sets, over the fuzzer's buffer,
// which ends exactly at its size: the sanitizers catch any read past it. Where the buffer
// holds the whole instruction, the documented set gives the length and text of the length
// rules and decode_instruction, and the undocumented set a count for every instruction.
void decode_structured(const std::uint8_t* data, std::size_t size, int set) {
    for (std::size_t position = 0; position < size;) {
        kiro_instruction out;
        const std::size_t length = kiro_decode_in(data + position, size - position, 0, set, &out);
        if (length == 0) {
            check(out.length == 0 && out.text[0] == 0);
            return;  // cut short by the end of the buffer
        }
        check(length >= 1 && length <= 4 && position + length <= size);
        const std::string_view text(out.text);
        check(text.size() >= 3 && text.size() <= 18 && text[0] == ' ');
        check(out.t_states_taken >= out.t_states);
        if (set == KIRO_SET_DOCUMENTED) {
            std::uint8_t bytes[4] = {};
            for (std::size_t k = 0; k < length; ++k) bytes[k] = data[position + k];
            check(kiro::decode_instruction(bytes[0], bytes[1], bytes[2], bytes[3]) == text);
            check(out.documented == (out.t_states > 0));
        } else {
            check(out.t_states > 0);
        }
        position += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    discard_standard_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decode_bytes(data, size);
    decode_structured(data, size, KIRO_SET_DOCUMENTED);
    decode_structured(data, size, KIRO_SET_UNDOCUMENTED);
    kiro::walk_code_string({reinterpret_cast<const char*>(data), size});
    kiro::flush_output();
    return 0;
}
