// Extraction of the 356 graphics of a synthetic game ROM, in memory and onto
// the disk, into a folder `arquivos` that holds only its own files, and into
// one that also holds 2000 files of other kinds: writing a batch reads the
// folder once (for leftovers of killed runs), so the second stays close to
// the first (the ratio of the two is the figure).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/messages.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

void extraction(benchmark::State& state)
{
    const int unrelated = static_cast<int>(state.range(0));
    scratch_folder folder;
    write_file("rom.sfc", rom_file(build_game_rom(), false));
    if (extract_rom_file("rom.sfc") != 0) {
        state.SkipWithError(error_text);
        return;
    }
    for (int i = 0; i < unrelated; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "arquivos/notas_%04d.txt", i);
        write_file(name, bytes(16, 0x20));
    }
    for (auto _ : state) {
        if (extract_rom_file("rom.sfc") != 0) {
            state.SkipWithError(error_text);
            return;
        }
    }
    state.SetLabel(std::to_string(unrelated) + " other files in arquivos");
}

BENCHMARK(extraction)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
