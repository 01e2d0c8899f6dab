// Speed of the packers and the unpacker on a project-like corpus and on the
// classes of data that stress a match search. After the usual table it prints
// the ratios that matter, from the median of the repetitions:
// fast/reference time on the same bytes, decoder against memcpy, and the
// optimal packer's size and time against the greedy one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "codec/lz.h"
#include "codec/lz_greedy_paths.h"
#include "support/corpus.h"

namespace {

// Passed to make_stress_inputs as the length of each stress input, so a stress set, which holds
// one input, has a total of 58254 bytes.
constexpr size_t stress_size = 58254;

// Inputs to be run in one benchmark, with their summed length. Fill it through add, which copies
// the bytes and keeps total in step; a push straight into inputs would leave total short and make
// the reported throughput too low.
struct data_set {
    std::vector<byte_string> inputs;
    size_t total = 0;
    void add(const byte_string& b)
    {
        inputs.push_back(b);
        total += b.size();
    }
};

// Filled by main before anything is registered. Being global, it can be used by the benchmark
// lambdas without a capture.
data_set corpus;
// Name and data of each stress class. The registered lambdas keep pointers to the sets in here, so
// the vector must not grow or be reordered once main has begun registering them.
std::vector<std::pair<std::string, data_set>> stress;

// Packs the whole set once per iteration, with one encoder for the whole run, so what it holds is
// carried from one input to the next. fast_path takes a greedy_path value to force that path;
// callers that force none leave it at -1.
void pack_all(benchmark::State& state, const data_set& set, lz_method method, int fast_path = -1)
{
    lz_encoder enc;
    enc.method = method;
    enc.fast_path = fast_path;
    size_t packed = 0;
    for (auto _ : state) {
        // Cleared on each iteration, so the counter below gives the packed size of one pass and
        // does not grow with the number of iterations.
        packed = 0;
        for (const byte_string& in : set.inputs) {
            lz_compress(enc, in.data(), in.size());
            packed += static_cast<size_t>(enc.packed_size);
        }
        benchmark::DoNotOptimize(packed);
    }
    // Throughput counts unpacked bytes, here and in the decoder and memcpy runs, so their rates
    // can be compared directly.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(set.total));
    state.counters["packed"] = static_cast<double>(packed);
}

// The two vectors run in parallel: sizes[i] is the unpacked length of streams[i], which lz_decode
// has to be given along with the stream.
struct packed_set {
    std::vector<byte_string> streams;
    std::vector<uint32_t> sizes;
};

packed_set pack_set(const data_set& set)
{
    packed_set p;
    lz_encoder enc;
    for (const byte_string& in : set.inputs) {
        lz_compress(enc, in.data(), in.size());
        // The encoder's output buffer may be longer than the stream, so just its first packed_size
        // bytes are copied. The copy is needed because the next call reuses the same encoder.
        p.streams.emplace_back(enc.output.begin(), enc.output.begin() + enc.packed_size);
        p.sizes.push_back(static_cast<uint32_t>(in.size()));
    }
    return p;
}

// total is the unpacked length of the set behind p, given by the caller because packed_set does
// not hold the sum.
void decode_all(benchmark::State& state, const packed_set& p, size_t total)
{
    lz_unpacked out;
    for (auto _ : state) {
        for (size_t i = 0; i < p.streams.size(); ++i) {
            lz_decode(p.streams[i].data(), p.streams[i].size(), p.sizes[i], out);
            benchmark::DoNotOptimize(out.bytes.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(total));
}

void copy_all(benchmark::State& state, const data_set& set)
{
    byte_string out;
    for (auto _ : state) {
        for (const byte_string& in : set.inputs) {
            // Shrinking a vector keeps its capacity, so once the largest input has been through,
            // later copies allocate nothing.
            out.resize(in.size());
            std::memcpy(out.data(), in.data(), in.size());
            benchmark::DoNotOptimize(out.data());
            // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy as
            // a dead store.
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(set.total));
}

// The console table as usual, plus each repetition's time per iteration kept by name.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    // Keyed by the name given at registration, such as encode_fast/corpus; print_ratio finds its
    // figures by that same text. Each value is the wall-clock seconds of one iteration, one entry
    // per repetition.
    std::map<std::string, std::vector<double>> seconds;

    // Splits what the library reports in two: single runs feed the ratios, while the table gets
    // the aggregates. With five repetitions the five single rows are kept out of the table; with
    // one repetition there are no aggregates, so the run itself is shown.
    void ReportRuns(const std::vector<Run>& reports) override
    {
        std::vector<Run> shown;
        for (const Run& r : reports) {
            // Aggregates are left out because a mean or a deviation among the samples would
            // distort the median. The iterations test guards the division.
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                seconds[r.run_name.function_name].push_back(r.real_accumulated_time /
                                                            static_cast<double>(r.iterations));
            if (r.run_type == Run::RT_Aggregate || r.repetitions <= 1)
                shown.push_back(r);
        }
        // The list is empty when a call brings nothing but single runs of a repeated benchmark.
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // Returns 0 when nothing was recorded under the name, as when a filter left that benchmark
    // out; print_ratio takes this as no result.
    double median(const std::string& name) const
    {
        auto it = seconds.find(name);
        if (it == seconds.end() || it->second.empty())
            return 0;
        // Sorted in a copy, since the method is const and the map keeps the order of the runs.
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        // For the times 1, 2, 4, 9 m is 2 and the result is (2 + 4) / 2 = 3; for 1, 2, 9 m is 1
        // and the result is 2.
        size_t m = v.size() / 2;
        return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
    }
};

// Divides the first benchmark's time by the second's: 12 ms against 3 ms prints 4.000, meaning the
// second is four times as fast. The line is left out when either has no samples, so a filtered run
// prints just the ratios it can.
void print_ratio(const ratio_reporter& rep, const char* what, const std::string& slow, const std::string& fast)
{
    double a = rep.median(slow), b = rep.median(fast);
    if (a > 0 && b > 0)
        std::printf("  %-44s %8.3f\n", what, a / b);
}

// Packs the set again, untimed, so the size comparison does not depend on which benchmarks were
// run.
size_t total_packed(const data_set& set, lz_method method)
{
    lz_encoder enc;
    enc.method = method;
    size_t total = 0;
    for (const byte_string& in : set.inputs) {
        lz_compress(enc, in.data(), in.size());
        total += static_cast<size_t>(enc.packed_size);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<corpus_graphic> graphics = make_project_corpus();
    for (size_t i = 0; i < graphics.size(); ++i) {
        corpus.add(graphics[i].bytes);
    }
    for (stress_input& s : make_stress_inputs(stress_size)) {
        data_set d;
        d.add(s.bytes);
        stress.emplace_back(s.name, std::move(d));
    }
    // Static so that the captureless decode lambda can name it. It must come after the loop that
    // fills corpus, or there would be no streams to decode.
    static packed_set corpus_packed = pack_set(corpus);

    benchmark::RegisterBenchmark("encode_fast/corpus", [](benchmark::State& s) { pack_all(s, corpus, lz_fast); });
    // The fast packer at each vector width this processor runs, forced.
    std::vector<lz_detail::greedy_path> paths;
    // Goes from the highest greedy_path value down and keeps those this processor supports; the
    // same list later drives the ratio lines.
    for (int k = lz_detail::greedy_path_count - 1; k >= 0; --k)
        if (lz_detail::greedy_path_supported(static_cast<lz_detail::greedy_path>(k)))
            paths.push_back(static_cast<lz_detail::greedy_path>(k));
    for (lz_detail::greedy_path path : paths)
        benchmark::RegisterBenchmark((std::string("encode_fast_") + lz_detail::greedy_path_name(path) + "/corpus").c_str(),
                                     [path](benchmark::State& s) { pack_all(s, corpus, lz_fast, path); });
    benchmark::RegisterBenchmark("encode_optimal/corpus",
                                 [](benchmark::State& s) { pack_all(s, corpus, lz_optimal); });
    benchmark::RegisterBenchmark("encode_reference/corpus",
                                 [](benchmark::State& s) { pack_all(s, corpus, lz_reference); });
    benchmark::RegisterBenchmark("decode/corpus",
                                 [](benchmark::State& s) { decode_all(s, corpus_packed, corpus.total); });
    benchmark::RegisterBenchmark("memcpy/corpus", [](benchmark::State& s) { copy_all(s, corpus); });
    for (auto& [name, set] : stress) {
        // The lambdas run long after this loop, so they capture a pointer to the element in
        // stress, which lives until the program ends. A structured binding such as set cannot
        // itself be captured in C++17.
        const data_set* d = &set;
        benchmark::RegisterBenchmark(("encode_fast/" + name).c_str(),
                                     [d](benchmark::State& s) { pack_all(s, *d, lz_fast); });
        benchmark::RegisterBenchmark(("encode_reference/" + name).c_str(),
                                     [d](benchmark::State& s) { pack_all(s, *d, lz_reference); });
        for (lz_detail::greedy_path path : paths)
            benchmark::RegisterBenchmark(
                ("encode_fast_" + std::string(lz_detail::greedy_path_name(path)) + "/" + name).c_str(),
                [d, path](benchmark::State& s) { pack_all(s, *d, lz_fast, path); });
    }

    // Takes the library's own flags out of argv; whatever is left over is reported as unrecognized
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ratio_reporter reporter;
    // Must finish before the ratios are printed, as it is what fills reporter.seconds.
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\ncorpus: %zu graphics, %zu bytes\n", corpus.inputs.size(), corpus.total);
    std::printf("fast packer's widest path here: %s\n",
                lz_detail::greedy_path_name(lz_detail::greedy_path_for(lz_detail::greedy_best)));
    std::printf("ratios (median of the repetitions):\n");
    print_ratio(reporter, "fast/reference speed, corpus", "encode_reference/corpus", "encode_fast/corpus");
    for (auto& [name, set] : stress)
        print_ratio(reporter, ("fast/reference speed, " + name).c_str(), "encode_reference/" + name,
                    "encode_fast/" + name);
    for (lz_detail::greedy_path path : paths) {
        // Rebuilds the prefix used at registration. The two spellings must stay the same, or the
        // lookup finds nothing and the line silently disappears.
        std::string fast = std::string("encode_fast_") + lz_detail::greedy_path_name(path) + "/";
        print_ratio(reporter, (fast + "reference speed, corpus").c_str(), "encode_reference/corpus",
                    fast + "corpus");
        for (auto& [name, set] : stress)
            print_ratio(reporter, (fast + "reference speed, " + name).c_str(), "encode_reference/" + name,
                        fast + name);
    }
    // Both runs cover the same unpacked bytes, so memcpy's time over the decoder's is the
    // decoder's relative speed; a value below 1 means it is slower than memcpy.
    print_ratio(reporter, "decoder speed / memcpy speed", "memcpy/corpus", "decode/corpus");
    print_ratio(reporter, "optimal/fast time, corpus", "encode_optimal/corpus", "encode_fast/corpus");
    // Above 1 the optimal packer wins: 1000 greedy bytes against 950 optimal ones would print
    // 1.0526.
    size_t greedy = total_packed(corpus, lz_fast), optimal = total_packed(corpus, lz_optimal);
    std::printf("  %-44s %8.4f  (%zu / %zu bytes)\n", "greedy/optimal packed size, corpus",
                static_cast<double>(greedy) / static_cast<double>(optimal), greedy, optimal);
    benchmark::Shutdown();
    return 0;
}
