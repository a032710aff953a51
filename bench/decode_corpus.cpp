// SPDX-License-Identifier: MIT
// Decodes the mixed corpus a given number of times, for counting host instructions with
// callgrind; prints the Z80 instructions decoded per pass. With "structured" as the second
// argument, through decode (text, flow, target and counts) instead of the text alone.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "corpus.h"

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::atoi(argv[1]) : 1;
    const bool structured = argc > 2 && std::string_view(argv[2]) == "structured";
    const auto stream = kiro_bench::mixed_stream();
    const std::span<const std::uint8_t> bytes(stream.bytes.data(), stream.size);
    std::size_t per_pass = 0;
    unsigned checksum = 0;
    for (int pass = 0; pass < passes; ++pass) {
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
