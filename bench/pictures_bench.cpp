// Speed of graphics as pictures on the project-like corpus (356 graphics,
// about 1.6 MB), in memory: every graphic to an indexed PNG and back, and the
// whole catalogue page with its 712 previews.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "support/corpus.h"
#include "gfx/catalogue.h"
#include "gfx/graphic_picture.h"

namespace {

std::vector<corpus_graphic> corpus = make_project_corpus();

size_t corpus_bytes()
{
    size_t total = 0;
    for (const corpus_graphic& g : corpus)
        total += g.bytes.size();
    return total;
}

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
    palette colours = grey_ramp(bpp);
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
    std::vector<std::vector<uint8_t>> pngs = exported(bpp);
    std::vector<uint8_t> bytes;
    graphic_import_problem problem;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& png : pngs) {
            if (graphic_from_png(png.data(), png.size(), "c1e391", 0, bytes, problem) != import_ok)
                state.SkipWithError("import refused an export");
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus_bytes()));
}

void catalogue_corpus(benchmark::State& state)
{
    std::vector<catalogue_graphic> graphics(corpus.size());
    for (size_t i = 0; i < corpus.size(); ++i) {
        graphics[i].file_name = "grafico_" + std::to_string(i) + ".bin";
        graphics[i].record_text = std::to_string(i);
        graphics[i].record_address = 0xC1E391 + 5 * static_cast<uint32_t>(i);
        graphics[i].bytes = corpus[i].bytes.data();
        graphics[i].size = corpus[i].bytes.size();
    }
    palette two = grey_ramp(2), four = grey_ramp(4);
    std::string page, fault;
    for (auto _ : state) {
        catalogue_page(graphics, two, four, page, fault);
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(corpus_bytes()));
}

void put_big_endian(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_chunk(std::vector<uint8_t>& png, const char* type, const uint8_t* data, size_t size)
{
    put_big_endian(png, static_cast<uint32_t>(size));
    size_t typed = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + size);
    put_big_endian(png, static_cast<uint32_t>(crc32(0, png.data() + typed, static_cast<uInt>(size + 4))));
}

// An exported 128x8 picture at 4bpp whose image data goes on with `extra`
// bytes of zeros past its last row: a few megabytes of file.
std::vector<uint8_t> picture_with_data_past_last_row(size_t extra)
{
    std::vector<uint8_t> graphic(6 * 32 + 31, 0x5A), png;
    std::string fault;
    png_from_graphic(graphic.data(), graphic.size(), "c1e391", 4, 16, grey_ramp(4), png, fault);
    size_t at = 8;
    while (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) != "IDAT")
        at += 12 + ((size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) | png[at + 3]);
    std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<long>(at));
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<uint8_t> zeros(1 << 20, 0), stream(1 << 20);
    size_t left = 8 * 65 + extra;
    int flush = Z_NO_FLUSH;
    do {
        size_t take = left < zeros.size() ? left : zeros.size();
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(take);
        do {
            z.next_out = stream.data();
            z.avail_out = static_cast<uInt>(stream.size());
            deflate(&z, flush);
            size_t made = stream.size() - z.avail_out;
            if (made)
                put_chunk(out, "IDAT", stream.data(), made);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

// Reading stops at the last row: the time stays that of the picture itself,
// whatever follows it (range: mebibytes of zeros after the rows).
void import_with_data_past_last_row(benchmark::State& state)
{
    std::vector<uint8_t> png = picture_with_data_past_last_row(static_cast<size_t>(state.range(0)) << 20);
    std::vector<uint8_t> bytes;
    graphic_import_problem problem;
    for (auto _ : state) {
        if (graphic_from_png(png.data(), png.size(), "c1e391", 0, bytes, problem) != import_ok)
            state.SkipWithError("import refused the picture");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(png.size());
}

}  // namespace

BENCHMARK(import_with_data_past_last_row)->Arg(0)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(export_corpus)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(import_corpus)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(catalogue_corpus)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
