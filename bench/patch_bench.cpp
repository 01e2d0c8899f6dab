// Making and applying BPS patches in memory on the pairs gm_patch_pairs
// wrote (folder in GM_PATCH_PAIRS, as scripts/bench-patches sets it), beside
// the fastest maker BPS allows: a linear one (source reads where the bytes
// are equal at the same place, literals elsewhere, no search), written here
// as the yardstick. peak_MB is the memory one making touches at its peak.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "patch/checksums.h"
#include "patch/patch.h"
#include "rom/internal_header.h"

namespace {

// The memory one making touches at its peak: a fresh child process makes the
// patch once, and the growth of its largest resident set is the figure (the
// inputs are resident before it starts). In MB.
template <typename maker>
double peak_megabytes(const maker& make)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        make();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        long grown = after.ru_maxrss - before.ru_maxrss;  // KiB
        (void)!write(channel[1], &grown, sizeof grown);
        _exit(0);
    }
    close(channel[1]);
    long grown = -1;
    if (child < 0 || read(channel[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return static_cast<double>(grown) * 1024 / 1e6;
}

}  // namespace

namespace {

// The linear BPS maker: one pass, no index. The patch is large (every changed
// byte as a literal), the time the least any maker can take.
void make_linear_bps(const std::vector<uint8_t>& source, const std::vector<uint8_t>& target,
                     std::vector<uint8_t>& patch)
{
    patch.clear();
    for (char c : {'B', 'P', 'S', '1'})
        patch.push_back(static_cast<uint8_t>(c));
    append_bps_number(patch, source.size());
    append_bps_number(patch, target.size());
    append_bps_number(patch, 0);
    size_t p = 0;
    while (p < target.size()) {
        size_t start = p;
        if (p < source.size() && source[p] == target[p]) {
            while (p < target.size() && p < source.size() && source[p] == target[p])
                ++p;
            append_bps_number(patch, (static_cast<uint64_t>(p - start - 1) << 2) | 0);
        } else {
            while (p < target.size() && (p >= source.size() || source[p] != target[p]))
                ++p;
            append_bps_number(patch, (static_cast<uint64_t>(p - start - 1) << 2) | 1);
            patch.insert(patch.end(), target.begin() + static_cast<std::ptrdiff_t>(start),
                         target.begin() + static_cast<std::ptrdiff_t>(p));
        }
    }
    for (uint32_t crc : {crc32_of(source.data(), source.size()), crc32_of(target.data(), target.size())})
        for (int i = 0; i < 4; ++i)
            patch.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    uint32_t own = crc32_of(patch.data(), patch.size());
    for (int i = 0; i < 4; ++i)
        patch.push_back(static_cast<uint8_t>(own >> (8 * i)));
}

// A file that cannot be opened gives an empty vector and no error; the benchmarks rely on this to
// notice that the pairs have not been made.
std::vector<uint8_t> read_whole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// original and modified come from disk without their copier header; patch is made from them by
// load.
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

// The benchmark argument is an index into this list, and each entry is the start of a file name.
// DenseRange(0, 3) includes both ends and so covers these four; a new name needs a wider range
// there too.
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
    state.counters["peak_MB"] = peak_megabytes([&] {
        std::vector<uint8_t> once;
        make_bps_patch(files.original.data(), files.original.size(), files.modified.data(), files.modified.size(),
                       once);
    });
    state.SetLabel(std::string(pair_names[state.range(0)]) + ", " + std::to_string(patch.size()) + " bytes");
}

void make_bps_linear(benchmark::State& state)
{
    pair_files files = load(pair_names[state.range(0)]);
    if (files.original.empty()) {
        state.SkipWithError("no pairs: run scripts/bench-patches");
        return;
    }
    std::vector<uint8_t> patch;
    for (auto _ : state) {
        make_linear_bps(files.original, files.modified, patch);
        benchmark::DoNotOptimize(patch.data());
    }
    state.counters["peak_MB"] = peak_megabytes([&] {
        std::vector<uint8_t> once;
        make_linear_bps(files.original, files.modified, once);
    });
    // The linear patch must apply too, or the yardstick measures nothing.
    std::vector<uint8_t> result;
    patch_apply_details details;
    if (apply_patch(patch.data(), patch.size(), files.original.data(), files.original.size(), result, details) !=
            patch_applied ||
        result != files.modified)
        state.SkipWithError("the linear patch does not give the modified image");
    state.SetLabel(std::string(pair_names[state.range(0)]) + ", " + std::to_string(patch.size()) + " bytes");
}

// Times the way back: the patch that load made is applied to the original it was made from, with
// result and details reused between iterations.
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
    // State of a xorshift generator. The fixed start gives the same images on every run; it must
    // not be zero, because shifts and xors of zero stay zero.
    uint64_t x = 88172645463325252ull;
    for (size_t i = 0; i < a.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // One step supplies a byte to each image from separate parts of the state:
        // 0x1122334455667788 gives 0x88 to a and 0x44 to b.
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
BENCHMARK(make_bps_linear)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(make_bps_unrelated)->Unit(benchmark::kMillisecond);
BENCHMARK(apply_bps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
