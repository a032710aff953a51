// Decodes the mixed corpus a given number of times, for counting host instructions with
// callgrind; prints the Z80 instructions decoded per pass.
#include <cstdio>
#include <cstdlib>

#include "corpus.h"

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::atoi(argv[1]) : 1;
    const auto stream = kiro_bench::mixed_stream();
    std::size_t per_pass = 0;
    unsigned checksum = 0;
    for (int pass = 0; pass < passes; ++pass) {
        per_pass = kiro_bench::decode_stream(
            stream, [&](const kiro::InstructionText& text) { checksum += text.length; });
    }
    std::printf("%zu %u\n", per_pass, checksum);
}
