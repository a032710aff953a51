// SPDX-License-Identifier: MIT
// Fuzzes the decoder with arbitrary bytes: lengths and texts for every instruction, the
// structured decode and the batch decodes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "decoder/lookup.h"
#include "kiro/decoder.h"
#include "kiro/kiro.h"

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
        int length = kiro::lookup::unprefixed_length(op);
        if (length < 0) length = kiro::lookup::prefixed_length(op, byte_at(position + 1));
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
// which ends exactly at its size: the sanitizers catch any read past it. Both sets give an
// instruction the length and the count a Z80 gives it; the documented set the text of
// decode_instruction, and no operands where it names nothing.
void decode_structured(const std::uint8_t* data, std::size_t size, int set) {
    for (std::size_t position = 0; position < size;) {
        kiro_instruction out;
        kiro_details details;
        const std::size_t length =
            kiro_decode_details(data + position, size - position, 0, set, &out, &details);
        if (length == 0) {
            check(out.length == 0 && out.text[0] == 0 && details.operand_count == 0);
            return;  // cut short by the end of the buffer
        }
        check(length >= 1 && length <= 4 && position + length <= size);
        const std::string_view text(out.text);
        check(text.size() >= 3 && text.size() <= 18 && text[0] == ' ');
        check(out.t_states > 0 && out.t_states_taken >= out.t_states);
        check(details.operand_count <= 3 && (details.mnemonic != 0 || details.operand_count == 0));
        check(std::memcmp(details.bytes, data + position, length) == 0);
        kiro_instruction other;
        const int other_set =
            set == KIRO_SET_DOCUMENTED ? KIRO_SET_UNDOCUMENTED : KIRO_SET_DOCUMENTED;
        check(kiro_decode_in(data + position, size - position, 0, other_set, &other) == length);
        if (set == KIRO_SET_DOCUMENTED) {
            std::uint8_t bytes[4] = {};
            for (std::size_t k = 0; k < length; ++k) bytes[k] = data[position + k];
            check(kiro::decode_instruction(bytes[0], bytes[1], bytes[2], bytes[3]) == text);
            check(out.documented == (details.mnemonic != 0));
        }
        position += length;
    }
}

// The batch decodes, C and C++, in batches of a few: each result as the single decode gives
// it, the walk ending exactly where the one-by-one walk does.
void decode_batches(const std::uint8_t* data, std::size_t size, int set) {
    constexpr std::size_t batch = 7;
    kiro_instruction c_out[batch];
    kiro::Instruction out[batch];
    std::size_t position = 0;
    for (;;) {
        const auto address = static_cast<std::uint16_t>(0xFFF0 + position);
        const std::size_t c_made =
            kiro_decode_many(data + position, size - position, address, set, c_out, batch);
        const std::size_t made = kiro::decode_many({data + position, size - position}, address, out,
                                                   static_cast<kiro::InstructionSet>(set));
        check(made == c_made);
        for (std::size_t k = 0; k < made; ++k) {
            kiro_instruction single;
            const auto at = static_cast<std::uint16_t>(0xFFF0 + position);
            check(kiro_decode_in(data + position, size - position, at, set, &single) ==
                  c_out[k].length);
            check(std::memcmp(single.text, c_out[k].text, sizeof single.text) == 0 &&
                  single.length == c_out[k].length && single.target == c_out[k].target &&
                  single.has_target == c_out[k].has_target &&
                  single.t_states == c_out[k].t_states && single.flow == c_out[k].flow);
            const kiro::Instruction one = kiro::decode({data + position, size - position}, at,
                                                       static_cast<kiro::InstructionSet>(set));
            check(one.length == out[k].length && one.address == out[k].address &&
                  one.text == out[k].text.view() && one.target == out[k].target &&
                  std::memcmp(one.bytes, out[k].bytes, 4) == 0 &&
                  one.operands[0] == out[k].operands[0] && one.operands[1] == out[k].operands[1] &&
                  one.operands[2] == out[k].operands[2]);
            position += one.length;
        }
        if (made < batch) break;
    }
    kiro_instruction rest;
    check(kiro_decode_in(data + position, size - position, 0, set, &rest) == 0);
}

// The Z180 over the same buffer: no read past it, each instruction of 1 to 4 bytes with the
// bytes it read, no count but for its own, and outside the ED page the documented Z80's text
// and length.
void decode_z180(const std::uint8_t* data, std::size_t size) {
    for (std::size_t position = 0; position < size;) {
        kiro_instruction out, z80;
        kiro_details details;
        const std::size_t length =
            kiro_decode_for(data + position, size - position, 0, KIRO_SET_UNDOCUMENTED,
                            KIRO_CPU_Z180, &out, &details);
        if (length == 0) return;
        check(length >= 1 && length <= 4 && position + length <= size);
        const bool own =
            kiro_instruction_cpu(data + position, size - position, 0, KIRO_SET_UNDOCUMENTED,
                                 KIRO_CPU_Z180) == KIRO_CPU_Z180;
        check((own || (out.t_states == 0 && out.t_states_taken == 0)) && out.text[0] == ' ');
        check(std::memcmp(details.bytes, data + position, length) == 0);
        if (data[position] != 0xED) {
            check(kiro_decode_in(data + position, size - position, 0, KIRO_SET_DOCUMENTED, &z80) ==
                      length &&
                  std::strcmp(z80.text, out.text) == 0);
        }
        position += length;
    }
}

// The Z80N over the same buffer in a set: no read past it, each instruction of 1 to 4 bytes
// with the bytes it read and a text that fits, and outside the ED page the Z80's instruction
// in that set with its count.
void decode_z80n(const std::uint8_t* data, std::size_t size, int set) {
    for (std::size_t position = 0; position < size;) {
        kiro_instruction out, z80;
        kiro_details details;
        const std::size_t length = kiro_decode_for(data + position, size - position, 0, set,
                                                   KIRO_CPU_Z80N, &out, &details);
        if (length == 0) return;
        check(length >= 1 && length <= 4 && position + length <= size);
        check(out.text[0] == ' ' && std::strlen(out.text) <= 18);
        check(std::memcmp(details.bytes, data + position, length) == 0);
        if (data[position] != 0xED) {
            check(kiro_decode_in(data + position, size - position, 0, set, &z80) == length &&
                  std::strcmp(z80.text, out.text) == 0 && z80.t_states == out.t_states);
        }
        position += length;
    }
}

// The 8080 or 8085 over the same buffer: no read past it, each instruction of 1 to 3 bytes and
// the same in both sets, and its Intel text, where it has one, fits.
void decode_intel(const std::uint8_t* data, std::size_t size, int cpu) {
    for (std::size_t position = 0; position < size;) {
        kiro_instruction out, other;
        const std::size_t length = kiro_decode_for(data + position, size - position, 0,
                                                   KIRO_SET_DOCUMENTED, cpu, &out, nullptr);
        if (length == 0) return;
        check(length >= 1 && length <= 3 && position + length <= size);
        check(kiro_decode_for(data + position, size - position, 0, KIRO_SET_UNDOCUMENTED, cpu,
                              &other, nullptr) == length &&
              std::strcmp(other.text, out.text) == 0);
        char text[24];
        const int written =
            kiro_format_for(data + position, size - position, 0, KIRO_SET_DOCUMENTED, cpu,
                            KIRO_SYNTAX_INTEL, text, sizeof text);
        check(written == -1 || (written > 0 && std::strlen(text) == std::size_t(written)));
        position += length;
    }
}

// The R800 over the same buffer in a set: no read past it, the Z80's length everywhere, no
// count, and outside the ED and CB pages the Z80's text in that set; its batch decode gives
// what its single decode does.
void decode_r800(const std::uint8_t* data, std::size_t size, int set) {
    kiro_instruction batch[8];
    const std::size_t made =
        kiro_decode_many_for(data, size, 0, set, KIRO_CPU_R800, batch, std::size(batch));
    std::size_t count = 0;
    for (std::size_t position = 0; position < size; ++count) {
        kiro_instruction out, z80;
        const auto at = static_cast<std::uint16_t>(position);
        const std::size_t length = kiro_decode_for(data + position, size - position, at, set,
                                                   KIRO_CPU_R800, &out, nullptr);
        check(kiro_decode_in(data + position, size - position, at, set, &z80) == length);
        if (length == 0) break;
        check(position + length <= size && out.t_states == 0 && out.t_states_taken == 0);
        if (data[position] != 0xED && data[position] != 0xCB && length < 4) {
            check(std::strcmp(z80.text, out.text) == 0);
        }
        if (count < made) check(std::memcmp(&batch[count], &out, sizeof out) == 0);
        position += length;
    }
    check(made == std::min(count, std::size(batch)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decode_bytes(data, size);
    decode_structured(data, size, KIRO_SET_DOCUMENTED);
    decode_structured(data, size, KIRO_SET_UNDOCUMENTED);
    decode_batches(data, size, KIRO_SET_DOCUMENTED);
    decode_batches(data, size, KIRO_SET_UNDOCUMENTED);
    decode_z180(data, size);
    decode_z80n(data, size, KIRO_SET_DOCUMENTED);
    decode_z80n(data, size, KIRO_SET_UNDOCUMENTED);
    decode_intel(data, size, KIRO_CPU_I8080);
    decode_intel(data, size, KIRO_CPU_I8085);
    decode_r800(data, size, KIRO_SET_DOCUMENTED);
    decode_r800(data, size, KIRO_SET_UNDOCUMENTED);
    return 0;
}
