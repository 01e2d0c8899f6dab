// Reading the palette of a savestate that inflates to 4 MiB: in memory, and
// as the whole gmtool palette process (start, read, inflate, find the CGRAM,
// write the output atomically). The states are a Snes9x snapshot whose SRAM
// block fills it to 4 MiB with bytes of half entropy (about 2:1 in gzip, as
// real states compress), gzip-compressed as Snes9x writes it and in RZIP +
// RASTATE as RetroArch keeps it. cpu_ms is the process's own processor time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "gfx/palette_sources.h"
#include "support/palette_fixtures.h"
#include "gmtool_process.h"

namespace {

constexpr size_t inflated_size = size_t{4} << 20;

bytes four_mib_state()
{
    bytes state = snes9x_state(test_cgram(), 12, 0);
    size_t sram = inflated_size - state.size() - 11;
    state = snes9x_state(test_cgram(), 12, sram);
    uint32_t seed = 12345;
    for (size_t i = state.size() - sram; i < state.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        state[i] = static_cast<uint8_t>((seed >> 24) & 0x0F);
    }
    return state;
}

const bytes state = four_mib_state();
const bytes gzip_state = gzip_bytes(state);
const bytes retroarch_state = rzip_bytes(rastate_bytes(state));

void read_in_memory(benchmark::State& run, const bytes& file)
{
    palette_colours colours;
    palette_fault fault;
    for (auto _ : run) {
        if (read_palette_source(file.data(), file.size(), "jogo.state", raw_by_content, colours, fault) !=
            palette_source_ok) {
            run.SkipWithError("the state was not read");
            return;
        }
        benchmark::DoNotOptimize(colours.words.data());
    }
    run.SetBytesProcessed(run.iterations() * static_cast<int64_t>(state.size()));
    run.counters["file_bytes"] = static_cast<double>(file.size());
}

void whole_process(benchmark::State& run, const bytes& file)
{
    scratch_folder folder;
    write_file("jogo.state", file);
    double cpu = 0;
    for (auto _ : run)
        if (run_gmtool({"palette", "jogo.state", "jogo.gpl"}, &cpu) != 0) {
            run.SkipWithError("gmtool palette failed");
            return;
        }
    run.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void gzip_in_memory(benchmark::State& run) { read_in_memory(run, gzip_state); }
void retroarch_in_memory(benchmark::State& run) { read_in_memory(run, retroarch_state); }
void gzip_process(benchmark::State& run) { whole_process(run, gzip_state); }
void retroarch_process(benchmark::State& run) { whole_process(run, retroarch_state); }

}  // namespace

BENCHMARK(gzip_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(retroarch_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(gzip_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(retroarch_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
