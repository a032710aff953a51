// SPDX-License-Identifier: MIT
// Decode plus text, per second, over real Z80 code.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "corpus.h"
#include "kiro/format.h"
#include "kiro/kiro.h"

namespace {

// Measures how many instructions per second the decoder and the formatter get through, with Google
// Benchmark timing the loops over `state`. Each case loads its stream from the corpus images
// before the timed loop, then works through all of it once per iteration. The text-only cases
// share decode and the batch cases share decode_in_batches, while the format cases decode
// beforehand so that only format is timed. Each hands its instruction total to SetItemsProcessed,
// which turns it into a rate.
void decode(benchmark::State& state, const kiro_bench::PaddedStream& stream) {
    std::size_t instructions = 0;
    for (auto _ : state) {
        instructions += kiro_bench::decode_stream(
            stream, [](const kiro::InstructionText& text) { benchmark::DoNotOptimize(text); });
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
}

void BM_MixedStream(benchmark::State& state) { decode(state, kiro_bench::mixed_stream()); }
void BM_CompiledCode(benchmark::State& state) {
    decode(state, kiro_bench::padded(kiro_bench::read_image("sample.bin")));
}
void BM_EveryPage(benchmark::State& state) {
    decode(state, kiro_bench::padded(kiro_bench::read_image("all_pages.bin")));
}

// The structured decode: text, flow, target and counts, one instruction after another.
void BM_StructuredDecode(benchmark::State& state) {
    const kiro_bench::PaddedStream stream = kiro_bench::mixed_stream();
    // Ends at stream.size, not at the end of the vector, so the four padding bytes are not decoded
    // as instructions.
    const std::span<const std::uint8_t> bytes(stream.bytes.data(), stream.size);
    std::size_t instructions = 0;
    for (auto _ : state) {
        for (const kiro::Instruction& instruction : kiro::decode_all(bytes, 0)) {
            benchmark::DoNotOptimize(instruction);
            ++instructions;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
}

// A batch decode into an array of 256, as a caller works through a buffer batch by batch.
template <typename Result, typename Decode>
void decode_in_batches(benchmark::State& state, Decode decode_batch) {
    const kiro_bench::PaddedStream stream = kiro_bench::mixed_stream();
    std::vector<Result> out(256);
    std::size_t instructions = 0;
    for (auto _ : state) {
        std::size_t at = 0, made;
        do {
            // The address is the offset cut to 16 bits, so it wraps to 0 after each 64 KiB of
            // stream while `at` goes on.
            made = decode_batch(std::span(stream.bytes.data() + at, stream.size - at),
                                static_cast<std::uint16_t>(at), std::span(out));
            // The batch gives only a count of instructions, so the bytes it used are the sum of
            // their lengths; the next batch starts there.
            for (std::size_t k = 0; k < made; ++k) at += out[k].length;
            instructions += made;
            benchmark::DoNotOptimize(out.data());
        } while (made == out.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(instructions));
}

void BM_DecodeMany(benchmark::State& state) {
    // Result appears in no parameter, so it must be named here; the type of the lambda is deduced.
    decode_in_batches<kiro::Instruction>(
        state,
        [](std::span<const std::uint8_t> bytes, std::uint16_t address,
           std::span<kiro::Instruction> out) { return kiro::decode_many(bytes, address, out); });
}

// The same from C, into an array of struct kiro_instruction.
void BM_CDecodeMany(benchmark::State& state) {
    decode_in_batches<kiro_instruction>(
        state, [](std::span<const std::uint8_t> bytes, std::uint16_t address,
                  std::span<kiro_instruction> out) {
            return kiro_decode_many(bytes.data(), bytes.size(), address, KIRO_SET_DOCUMENTED,
                                    out.data(), out.size());
        });
}

// The formatter alone, pasmo's syntax, over the same instructions decoded beforehand.
void BM_FormatPasmo(benchmark::State& state) {
    const kiro_bench::PaddedStream stream = kiro_bench::mixed_stream();
    const std::span<const std::uint8_t> bytes(stream.bytes.data(), stream.size);
    std::vector<kiro::Instruction> instructions;
    for (const kiro::Instruction& instruction : kiro::decode_all(bytes, 0)) {
        instructions.push_back(instruction);
    }
    const kiro::Syntax& syntax = kiro::syntax_profile(kiro::SyntaxName::pasmo);
    char text[32];
    for (auto _ : state) {
        for (const kiro::Instruction& instruction : instructions) {
            benchmark::DoNotOptimize(kiro::format(instruction, syntax, text));
            // DoNotOptimize holds only the returned value; this barrier is for the characters
            // written to memory.
            benchmark::ClobberMemory();
        }
    }
    // Every iteration formats the same vector, so the total is a plain product and needs no
    // counter in the timed loop.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * instructions.size()));
}

// The formatter in every profile, over the stream's instructions that it can spell, decoded
// beforehand for the first CPU the profile takes (the 8080 for Intel's).
void BM_Format(benchmark::State& state) {
    const kiro::Syntax& syntax =
        kiro::syntax_profile(static_cast<kiro::SyntaxName>(state.range(0)));
    const kiro::Cpu cpu = kiro::spells(syntax, kiro::Cpu::z80) ? kiro::Cpu::z80 : kiro::Cpu::i8080;
    const kiro_bench::PaddedStream stream = kiro_bench::mixed_stream();
    std::span<const std::uint8_t> bytes(stream.bytes.data(), stream.size);
    std::vector<kiro::Instruction> instructions;
    char text[32];
    for (std::uint16_t address = 0; !bytes.empty();) {
        const kiro::Instruction instruction =
            kiro::decode(bytes, address, kiro::InstructionSet::documented, cpu);
        // Length 0 means no whole instruction is left; without the break, bytes would never shrink
        // and the loop would not end.
        if (instruction.length == 0) break;
        // An instruction the profile cannot spell is left out of the timed set, but its bytes are
        // still stepped over below.
        if (kiro::format(instruction, syntax, text) > 0) instructions.push_back(instruction);
        bytes = bytes.subspan(instruction.length);
        address = static_cast<std::uint16_t>(address + instruction.length);
    }
    for (auto _ : state) {
        for (const kiro::Instruction& instruction : instructions) {
            benchmark::DoNotOptimize(kiro::format(instruction, syntax, text));
            benchmark::ClobberMemory();
        }
    }
    // Indexed by the benchmark's argument, so the order must be that of the SyntaxName values,
    // with classic at 0.
    static constexpr const char* names[] = {"classic", "pasmo", "z80asm", "sdas", "gas", "intel"};
    state.SetLabel(names[state.range(0)]);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * instructions.size()));
}

BENCHMARK(BM_MixedStream);
BENCHMARK(BM_DecodeMany);
BENCHMARK(BM_CDecodeMany);
BENCHMARK(BM_StructuredDecode);
BENCHMARK(BM_FormatPasmo);
// Registers one run per profile, both ends included; a profile added after intel needs a new end
// here and a new entry in names.
BENCHMARK(BM_Format)->DenseRange(static_cast<int>(kiro::SyntaxName::classic),
                                 static_cast<int>(kiro::SyntaxName::intel));
BENCHMARK(BM_CompiledCode);
BENCHMARK(BM_EveryPage);

}  // namespace

BENCHMARK_MAIN();
