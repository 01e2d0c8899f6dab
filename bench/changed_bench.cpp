// Insertion of one edited graphic, whole process, side by side: gmtool insert
// (every graphic packed and laid again) against gmtool insert --only-changed,
// on a project of the corpus's 356 graphics (about 1.6 MB) extracted from a
// synthetic 4 MiB ROM. Each run edits one graphic (same length) first;
// cpu_ms is the process's own processor time, apart from the machine's load.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdexcept>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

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
constexpr uint32_t area_position = 0x100000;

// A folder with the corpus extracted from a ROM whose streams (the fast
// packer's) lie at the end of the image; the data area lies before them.
struct corpus_project {
    scratch_folder folder;
    std::vector<std::string> files;

    corpus_project()
    {
        std::vector<corpus_graphic> corpus = make_project_corpus();
        bytes image = make_image(image_size);
        std::vector<bytes> streams;
        size_t total = 0;
        lz_encoder encoder;
        for (const corpus_graphic& g : corpus) {
            lz_compress(encoder, g.bytes.data(), g.bytes.size());
            streams.emplace_back(encoder.output.begin(), encoder.output.begin() + encoder.packed_size);
            total += streams.back().size();
        }
        size_t at = (image_size - total) & ~size_t{0xFFF};
        const size_t area_end = at;
        for (size_t k = 0; k < streams.size(); ++k) {
            put_bytes(image, at, streams[k]);
            put_record(image, static_cast<int>(k), 0xC00000u + static_cast<uint32_t>(at),
                       static_cast<uint16_t>(corpus[k].bytes.size()));
            at += streams[k].size();
        }
        write_file("rom.sfc", image);
        if (extract_rom_file("rom.sfc") != 0)
            throw std::runtime_error("extraction failed");
        std::string xml = read_text("data.xml");
        auto set = [&](const std::string& name, const std::string& value) {
            size_t start = xml.find(name + "=\"") + name.size() + 2;
            xml.replace(start, xml.find('"', start) - start, value);
        };
        set("compressed_data_position", formatted("%X", area_position));
        set("max_compressed_size", formatted("%zX", area_end - area_position));
        write_text("data.xml", xml);
        for (int k = 0; k < 356; ++k)
            files.push_back(formatted("arquivos/grafico_%06x.bin", 0xC1E391 + 5 * k));
    }
};

// One graphic edited in place: a byte flipped, so each run has a change.
void edit_one(const corpus_project& project, int round)
{
    const std::string& path = project.files[120];
    bytes content = read_file(path);
    content[static_cast<size_t>(round) % content.size()] ^= 0x21;
    write_file(path, content);
}

void insert_process(benchmark::State& state, const std::vector<std::string>& args)
{
    corpus_project project;
    if (run_gmtool(args) != 0) {  // the area takes the data first
        state.SkipWithError("gmtool insert failed");
        return;
    }
    int round = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit_one(project, round++);
        state.ResumeTiming();
        if (run_gmtool(args, &cpu) != 0) {
            state.SkipWithError("gmtool insert failed");
            return;
        }
    }
    // The process's own processor time, apart from the machine's load.
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
}

void full_insertion(benchmark::State& state) { insert_process(state, {"insert"}); }
void only_changed_insertion(benchmark::State& state) { insert_process(state, {"insert", "--only-changed"}); }
// Without the .bak copy: what a backup that costs no write (a hard link of the
// old file) could save at most.
void full_no_backup(benchmark::State& state) { insert_process(state, {"insert", "--no-backup"}); }
void only_changed_no_backup(benchmark::State& state)
{
    insert_process(state, {"insert", "--only-changed", "--no-backup"});
}
// The same without writing: the work apart from replacing the 4 MiB image.
void full_dry_run(benchmark::State& state) { insert_process(state, {"insert", "--dry-run"}); }
void only_changed_dry_run(benchmark::State& state) { insert_process(state, {"insert", "--only-changed", "--dry-run"}); }

}  // namespace

BENCHMARK(full_insertion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(only_changed_insertion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(full_no_backup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(only_changed_no_backup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(full_dry_run)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(only_changed_dry_run)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
