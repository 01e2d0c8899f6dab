// Exporting every graphic in its own settings against one setting for all,
// whole process, side by side: gmtool png on a project of the corpus's 356
// graphics (about 1.6 MB) extracted from a synthetic 4 MiB ROM. The goal:
// each graphic's own form (graficos.ini: depths, widths, palettes from a
// file and from the ROM at their rows) costs at most 1.2 times the export
// in the defaults. cpu_ms is the process's own processor time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "codec/lz.h"
#include "support/corpus.h"
#include "support/extraction.h"
#include "support/synthetic_rom.h"
#include "support/test_files.h"
#include "gmtool_process.h"

namespace {

constexpr uint32_t image_size = 0x400000;
constexpr uint32_t palette_offset = 0x3F0000;  // HiROM FF0000: 256 colours there

struct corpus_project {
    scratch_folder folder;

    corpus_project()
    {
        std::vector<corpus_graphic> corpus = make_project_corpus();
        bytes image = make_image(image_size);
        size_t at = 0x200000;
        lz_encoder encoder;
        for (size_t k = 0; k < corpus.size(); ++k) {
            lz_compress(encoder, corpus[k].bytes.data(), corpus[k].bytes.size());
            put_bytes(image, at, bytes(encoder.output.begin(), encoder.output.begin() + encoder.packed_size));
            put_record(image, static_cast<int>(k), 0xC00000u + static_cast<uint32_t>(at),
                       static_cast<uint16_t>(corpus[k].bytes.size()));
            at += static_cast<size_t>(encoder.packed_size);
        }
        bytes colours;
        for (int i = 0; i < 256; ++i) {
            colours.push_back(static_cast<uint8_t>(i * 37));
            colours.push_back(static_cast<uint8_t>((i * 11) & 0x7F));
        }
        put_bytes(image, palette_offset, colours);
        write_file("rom.sfc", image);
        write_file("cgram.bin", colours);
        if (extract_rom_file("rom.sfc") != 0)
            throw std::runtime_error("extraction failed");
    }
};

enum class form_mix { palettes_only, widths_and_palettes, everything };

// graficos.ini giving each graphic settings of its own: palettes (grey, a
// file, the ROM, at their rows) only, with widths, or with depths too (2, 4,
// 4 and 8 bpp in turn: the same bytes to compress, as many pixels as 4bpp for
// all within an eighth).
std::string own_settings(form_mix mix)
{
    const int depths[] = {2, 4, 4, 8};
    const int widths[] = {16, 8, 32, 4, 16, 1};
    const bool mixed_depths = mix == form_mix::everything;
    const char* palettes[] = {"grey", "file cgram.bin", "rom ff0000"};
    std::string text;
    for (int k = 0; k < 356; ++k) {
        int bpp = mixed_depths ? depths[k % 4] : 4;
        int rows = 256 >> bpp;  // rows of 2^bpp colours in 256
        int width = mix == form_mix::palettes_only ? 16 : widths[k % 6];
        text += formatted("[%06x]\r\nbpp = %d\r\nwidth = %d\r\npalette = %s\r\npalette_row = %d\r\n\r\n",
                          0xC1E391 + 5 * k, bpp, width, palettes[k % 3], rows > 1 ? k % rows : 0);
    }
    return text;
}

// settings: graficos.ini's text, or empty for none (every graphic in the defaults).
void export_process(benchmark::State& state, const std::string& settings)
{
    corpus_project project;
    if (!settings.empty())
        write_text("graficos.ini", settings);
    // The pictures are there from the start, as in a project at work.
    if (run_gmtool({"png", "--force"}) != 0) {
        state.SkipWithError("gmtool png failed");
        return;
    }
    double cpu = 0;
    for (auto _ : state)
        if (run_gmtool({"png"}, &cpu) != 0) {
            state.SkipWithError("gmtool png failed");
            return;
        }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void png_one_setting(benchmark::State& state) { export_process(state, std::string()); }
void png_own_palettes(benchmark::State& state) { export_process(state, own_settings(form_mix::palettes_only)); }
void png_own_widths_and_palettes(benchmark::State& state)
{
    export_process(state, own_settings(form_mix::widths_and_palettes));
}
void png_own_depths_widths_and_palettes(benchmark::State& state)
{
    export_process(state, own_settings(form_mix::everything));
}

}  // namespace

BENCHMARK(png_one_setting)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(png_own_palettes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(png_own_widths_and_palettes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(png_own_depths_widths_and_palettes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
