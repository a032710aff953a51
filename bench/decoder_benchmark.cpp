// Decode plus text, per second, over real Z80 code.
#include <benchmark/benchmark.h>

#include "corpus.h"

namespace {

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

BENCHMARK(BM_MixedStream);
BENCHMARK(BM_CompiledCode);
BENCHMARK(BM_EveryPage);

}  // namespace

BENCHMARK_MAIN();
