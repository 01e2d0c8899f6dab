// Screens as a process, whole: gmtool png --tiles of a 256x224 screen (32x28
// cells of 4 bpp tiles), gmtool bin of it, and gmtool bin --retile after an
// edit of one cell and after an edit of every cell (each a new picture, the
// most work retiling can have). The files are laid back before each run;
// cpu_ms is the process's own processor time, apart from the machine's load.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/png_image.h"
#include "support/game_rom.h"
#include "support/test_files.h"
#include "gmtool_process.h"

namespace {

const char tiles_file[] = "arquivos/grafico_c1e391.bin";
const char map_file[] = "arquivos/grafico_c1e396.bin";
const char screen_file[] = "imagens/grafico_c1e396.png";

// A project whose graphic c1e391 holds 400 tiles of noise and c1e396 a 32x28
// map of them with flips and rows, exported; edited: the picture with one cell,
// or every cell, given a picture of its own.
struct screen_project {
    scratch_folder folder;
    bytes tiles, map, exported, one_cell, every_cell;

    screen_project()
    {
        write_file("rom.sfc", rom_file(build_game_rom(), false));
        if (run_gmtool({"extract", "rom.sfc"}) != 0)
            throw std::runtime_error("extraction failed");
        // The benchmark's own tiles and maps stand for the game's graphic files.
        std::remove(".gmtools-gravados");
        tiles.resize(400 * 32);
        uint32_t seed = 1;
        for (auto& b : tiles) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        for (unsigned i = 0; i < 32 * 28; ++i) {
            unsigned entry = (i * 7) % 400 | ((i % 8) << 10) | ((i % 4) << 14);
            map.push_back(static_cast<uint8_t>(entry & 0xFF));
            map.push_back(static_cast<uint8_t>(entry >> 8));
        }
        write_file(tiles_file, tiles);
        write_file(map_file, map);
        if (run_gmtool({"png", "--tiles", "c1e391", "c1e396"}) != 0)
            throw std::runtime_error("export failed");
        exported = read_file(screen_file);
        one_cell = edited(false);
        every_cell = edited(true);
    }

    bytes edited(bool all)
    {
        decoded_png image;
        std::string fault;
        decode_png(exported.data(), exported.size(), image, fault);
        uint32_t seed = 99;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                if (!all && (x >= 8 || y >= 8))
                    continue;
                seed = seed * 1103515245u + 12345u;
                uint64_t& value = image.values[static_cast<size_t>(y) * image.width + x];
                value = (value & ~uint64_t{15}) | ((seed >> 16) & 15);
            }
        indexed_picture picture;
        picture.width = image.width;
        picture.height = image.height;
        for (uint64_t v : image.values)
            picture.pixels.push_back(static_cast<uint8_t>(v));
        bytes png;
        encode_indexed_png(picture, 8, image.image_palette, image.record_text, 6, png, fault);
        return png;
    }

    void lay_back(const bytes& picture)
    {
        write_file(tiles_file, tiles);
        write_file(map_file, map);
        write_file(screen_file, picture);
    }
};

void screen_process(benchmark::State& state, const std::vector<std::string>& args, const bytes screen_project::*picture)
{
    screen_project project;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        project.lay_back(project.*picture);
        state.ResumeTiming();
        if (run_gmtool(args, &cpu) != 0) {
            state.SkipWithError("gmtool failed");
            return;
        }
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void export_screen(benchmark::State& state)
{
    screen_process(state, {"png", "--force", "--tiles", "c1e391", "c1e396"}, &screen_project::exported);
}
void import_unedited(benchmark::State& state) { screen_process(state, {"bin", "c1e396"}, &screen_project::exported); }
void retile_one_cell(benchmark::State& state)
{
    screen_process(state, {"bin", "--retile", "c1e396"}, &screen_project::one_cell);
}
void retile_every_cell(benchmark::State& state)
{
    screen_process(state, {"bin", "--retile", "c1e396"}, &screen_project::every_cell);
}

}  // namespace

BENCHMARK(export_screen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(import_unedited)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(retile_one_cell)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(retile_every_cell)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
