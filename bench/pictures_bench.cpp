// Speed of graphics as pictures on the project-like corpus (356 graphics,
// about 1.6 MB), in memory: every graphic to an indexed PNG and back, and the
// whole catalogue page with its 712 previews.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/corpus.h"
#include "gfx/catalogue.h"
#include "gfx/graphic_picture.h"

namespace {

// Built before main runs and left unchanged from then on. The three benchmarks share it, and the
// catalogue entries point into its bytes.
std::vector<corpus_graphic> corpus = make_project_corpus();

// Length of the raw graphics, used as the throughput base of all three benchmarks. Export and
// import rates therefore count graphic bytes, not PNG bytes, and can be compared with each other.
size_t corpus_bytes()
{
    size_t total = 0;
    for (const corpus_graphic& g : corpus)
        total += g.bytes.size();
    return total;
}

// Prepares the input of import_corpus: pngs[i] is the picture of corpus[i] at the given depth. The
// vector gets its full size first, so each call writes straight into its own slot.
std::vector<std::vector<uint8_t>> exported(int bpp)
{
    std::vector<std::vector<uint8_t>> pngs(corpus.size());
    std::string fault;
    for (size_t i = 0; i < corpus.size(); ++i)
        png_from_graphic(corpus[i].bytes.data(), corpus[i].bytes.size(), "c1e391", bpp, 16, grey_ramp(bpp), pngs[i],
                         fault);
    return pngs;
}

void export_corpus(benchmark::State& state)
{
    int bpp = static_cast<int>(state.range(0));
    // The palette depends on the depth alone, so it is made once, outside the timed loop.
    palette colours = grey_ramp(bpp);
    // One output buffer serves every graphic, each picture replacing the one before.
    std::vector<uint8_t> png;
    std::string fault;
    for (auto _ : state) {
        for (const corpus_graphic& g : corpus) {
            png_from_graphic(g.bytes.data(), g.bytes.size(), "c1e391", bpp, 16, colours, png, fault);
            benchmark::DoNotOptimize(png.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus_bytes()));
}

void import_corpus(benchmark::State& state)
{
    int bpp = static_cast<int>(state.range(0));
    // Encoding happens here, ahead of the loop, so the timing covers reading the pictures back and
    // nothing of their making.
    std::vector<std::vector<uint8_t>> pngs = exported(bpp);
    std::vector<uint8_t> bytes;
    graphic_import_problem problem;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& png : pngs) {
            // The text passed here is the one exported gave when making the picture. A refusal
            // marks the benchmark as failed, so a time for rejected input is not mistaken for a
            // result.
            if (graphic_from_png(png.data(), png.size(), "c1e391", 0, bytes, problem) != import_ok)
                state.SkipWithError("import refused an export");
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus_bytes()));
}

void catalogue_corpus(benchmark::State& state)
{
    // The entries are filled once, before timing, so the loop measures the building of the page
    // alone.
    std::vector<catalogue_graphic> graphics(corpus.size());
    for (size_t i = 0; i < corpus.size(); ++i) {
        graphics[i].file_name = "grafico_" + std::to_string(i) + ".bin";
        graphics[i].record_text = std::to_string(i);
        // Addresses lie 5 apart, giving each entry its own: entry 2 gets 0xC1E391 + 10 = 0xC1E39B.
        graphics[i].record_address = 0xC1E391 + 5 * static_cast<uint32_t>(i);
        // Points into corpus and copies nothing, so corpus must stay as it is while graphics is in
        // use.
        graphics[i].bytes = corpus[i].bytes.data();
        graphics[i].size = corpus[i].bytes.size();
    }
    // One ramp for each of the two depths, which with 356 graphics makes the 712 previews.
    palette two = grey_ramp(2), four = grey_ramp(4);
    std::string page, fault;
    for (auto _ : state) {
        catalogue_page(graphics, two, four, page, fault);
        benchmark::DoNotOptimize(page.data());
    }
    // Size of the last page built, a plain figure that is not divided by time or iterations.
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus_bytes()));
}

}  // namespace

// The arguments are bits per pixel, read back through state.range(0); import takes the same three,
// so each export row has its counterpart.
BENCHMARK(export_corpus)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(import_corpus)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(catalogue_corpus)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
