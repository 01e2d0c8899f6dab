// Making and applying BPS patches in memory on the pairs gm_patch_pairs
// wrote (folder in GM_PATCH_PAIRS, as scripts/bench-patches sets it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "patch/patch.h"
#include "rom/internal_header.h"

namespace {

std::vector<uint8_t> read_whole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct pair_files {
    std::vector<uint8_t> original;
    std::vector<uint8_t> modified;
    std::vector<uint8_t> patch;
};

pair_files load(const std::string& name)
{
    const char* folder = std::getenv("GM_PATCH_PAIRS");
    std::filesystem::path base = folder ? folder : "patch-pairs";
    std::string ext = name == "headered" ? ".smc" : ".sfc";
    pair_files files{read_whole(base / (name + ".original" + ext)), read_whole(base / (name + ".modified" + ext)), {}};
    // The image without a copier header, as the workflow hands it over.
    for (std::vector<uint8_t>* file : {&files.original, &files.modified})
        if (copier_header_of(file->size()) == copier_header_present)
            file->erase(file->begin(), file->begin() + copier_header_size);
    make_bps_patch(files.original.data(), files.original.size(), files.modified.data(), files.modified.size(),
                   files.patch);
    return files;
}

const char* const pair_names[] = {"edited3", "grown", "headered", "moved"};

void make_bps(benchmark::State& state)
{
    pair_files files = load(pair_names[state.range(0)]);
    if (files.original.empty()) {
        state.SkipWithError("no pairs: run scripts/bench-patches");
        return;
    }
    std::vector<uint8_t> patch;
    for (auto _ : state) {
        make_bps_patch(files.original.data(), files.original.size(), files.modified.data(), files.modified.size(),
                       patch);
        benchmark::DoNotOptimize(patch.data());
    }
    state.SetLabel(std::string(pair_names[state.range(0)]) + ", " + std::to_string(patch.size()) + " bytes");
}

void apply_bps(benchmark::State& state)
{
    pair_files files = load(pair_names[state.range(0)]);
    if (files.original.empty()) {
        state.SkipWithError("no pairs: run scripts/bench-patches");
        return;
    }
    std::vector<uint8_t> result;
    patch_apply_details details;
    for (auto _ : state) {
        apply_patch(files.patch.data(), files.patch.size(), files.original.data(), files.original.size(), result,
                    details);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetLabel(pair_names[state.range(0)]);
}

// The case without matches: two unrelated 4 MiB images of noise, where the
// search thins out over the literals instead of walking every chain.
void make_bps_unrelated(benchmark::State& state)
{
    std::vector<uint8_t> a(4u << 20);
    std::vector<uint8_t> b(a.size());
    uint64_t x = 88172645463325252ull;
    for (size_t i = 0; i < a.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        a[i] = static_cast<uint8_t>(x);
        b[i] = static_cast<uint8_t>(x >> 32);
    }
    std::vector<uint8_t> patch;
    for (auto _ : state) {
        make_bps_patch(a.data(), a.size(), b.data(), b.size(), patch);
        benchmark::DoNotOptimize(patch.data());
    }
    state.SetLabel(std::to_string(patch.size()) + " bytes");
}

BENCHMARK(make_bps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(make_bps_unrelated)->Unit(benchmark::kMillisecond);
BENCHMARK(apply_bps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
