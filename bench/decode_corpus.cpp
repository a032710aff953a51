// SPDX-License-Identifier: MIT
// Decodes the mixed corpus a given number of times, for counting host instructions with
// callgrind; prints the Z80 instructions decoded per pass. With "structured" as the second
// argument, through decode (text, flow, target and counts) instead of the text alone; with
// "batch" through decode_many and "c-batch" through kiro_decode_many, 256 at a time.
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "kiro/kiro.h"

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::atoi(argv[1]) : 1;
    const std::string_view mode = argc > 2 ? argv[2] : "text";
    const bool structured = mode == "structured";
    const auto stream = kiro_bench::mixed_stream();
    const std::span<const std::uint8_t> bytes(stream.bytes.data(), stream.size);
    std::size_t per_pass = 0;
    unsigned checksum = 0;
    std::vector<kiro::Instruction> batch(256);
    std::vector<kiro_instruction> c_batch(256);
    for (int pass = 0; pass < passes; ++pass) {
        if (mode == "batch" || mode == "c-batch") {
            per_pass = 0;
            std::size_t at = 0, made;
            do {
                if (mode == "batch") {
                    made =
                        kiro::decode_many(bytes.subspan(at), static_cast<std::uint16_t>(at), batch);
                    for (std::size_t k = 0; k < made; ++k) {
                        checksum += batch[k].text.length + batch[k].t_states;
                        at += batch[k].length;
                    }
                } else {
                    made = kiro_decode_many(bytes.data() + at, bytes.size() - at,
                                            static_cast<std::uint16_t>(at), KIRO_SET_DOCUMENTED,
                                            c_batch.data(), c_batch.size());
                    for (std::size_t k = 0; k < made; ++k) {
                        checksum += c_batch[k].text[1] + c_batch[k].t_states;
                        at += c_batch[k].length;
                    }
                }
                per_pass += made;
            } while (made == 256);
            continue;
        }
        if (structured) {
            per_pass = 0;
            for (const kiro::Instruction& instruction : kiro::decode_all(bytes, 0)) {
                checksum += instruction.text.length + instruction.t_states;
                ++per_pass;
            }
            continue;
        }
        per_pass = kiro_bench::decode_stream(
            stream, [&](const kiro::InstructionText& text) { checksum += text.length; });
    }
    std::printf("%zu %u\n", per_pass, checksum);
}
