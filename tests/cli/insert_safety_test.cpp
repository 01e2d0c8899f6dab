// gmtool insert as a separate process: killed at every step that writes (and
// at random moments), the ROM is always exactly its old or its new bytes; and
// what insert prints when it refuses, warns or succeeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/child_process.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

// gmtool insert started; with stop_hook, it stops before every write. Its
// output goes to scratch files, removed with the object.
struct started_insert {
    std::string out_path = scratch_file_path(".out");
    std::string err_path = scratch_file_path(".err");
    pid_t pid;
    explicit started_insert(bool stop_hook)
    {
        run_options options;
        options.stop_before_write = stop_hook;
        pid = start_process(GMTOOL_PATH, {"insert"}, out_path, err_path, options);
    }
    ~started_insert()
    {
        fs::remove(out_path);
        fs::remove(err_path);
    }
};

// A working folder with the game extracted from rom.sfc by gmtool.
struct extracted_game {
    scratch_folder folder;
    game_rom game = build_game_rom();
    extracted_game()
    {
        write_file("rom.sfc", game.image);
        process_result extract = gmtool({"extract", "rom.sfc"});
        EXPECT_EQ(extract.status, 0) << extract.err;
    }
};

// ---- killed insertions ----

struct kill_tally {
    int runs = 0;
    int old_bytes = 0;
    int new_bytes = 0;
    int other = 0;
};

void tally(kill_tally& counts, const bytes& rom, const bytes& before, const bytes& after)
{
    ++counts.runs;
    if (rom == before)
        ++counts.old_bytes;
    else if (rom == after)
        ++counts.new_bytes;
    else
        ++counts.other;
}

// Runs insert with the stop hook and kills it at stop number kill_at. Returns
// false when it ended by itself first (it stops fewer times than that).
bool insert_killed_at_stop(int kill_at)
{
    started_insert run(true);
    const pid_t pid = run.pid;
    int stops = 0;
    bool killed = false;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WUNTRACED) < 0)
            break;
        if (!WIFSTOPPED(status))
            break;
        if (stops++ == kill_at) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        kill(pid, SIGCONT);
    }
    return killed;
}

// Runs insert and kills it after `delay`.
void insert_killed_after(std::chrono::microseconds delay)
{
    started_insert run(false);
    std::this_thread::sleep_for(delay);
    kill(run.pid, SIGKILL);
    int status = 0;
    waitpid(run.pid, &status, 0);
}

// What a killed run may leave beside the ROM: its temporary files and the
// lock file it held.
bool left_by_a_killed_run(const std::string& entry)
{
    const std::string suffix = ".gmtools-tmp";
    return entry == "./.rom.sfc.gmtools-lock" ||
           (entry.compare(0, 10, "./.rom.sfc") == 0 && entry.size() > suffix.size() &&
            entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// Kills insertions of before -> after at every write step and at random
// moments; after each kill the ROM must be one of the two, its backup the old
// bytes, and the folder may hold nothing new but temporary files and the lock
// file. A last, whole run must then give after and leave neither.
void kill_insertions(const bytes& before, const bytes& after, const char* label)
{
    const std::vector<std::string> listing = folder_listing();
    auto check_folder = [&] {
        std::vector<std::string> now = folder_listing();
        now.erase(std::remove_if(now.begin(), now.end(), left_by_a_killed_run), now.end());
        EXPECT_EQ(now, listing);
        EXPECT_EQ(read_file("rom.sfc.bak"), before);
    };

    kill_tally at_steps;
    for (int step = 0;; ++step) {
        write_file("rom.sfc", before);
        bool killed = insert_killed_at_stop(step);
        if (!killed) {
            EXPECT_EQ(read_file("rom.sfc"), after) << "the run that was not killed";
            break;
        }
        tally(at_steps, read_file("rom.sfc"), before, after);
        check_folder();
    }

    // Random moments over the whole run, measured first.
    write_file("rom.sfc", before);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(gmtool({"insert"}).status, 0);
    auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    test_random random(static_cast<uint64_t>(whole.count()));
    kill_tally at_random;
    for (int run = 0; run < 300; ++run) {
        write_file("rom.sfc", before);
        insert_killed_after(std::chrono::microseconds(random.below(static_cast<uint32_t>(whole.count() * 6 / 5) + 1)));
        tally(at_random, read_file("rom.sfc"), before, after);
        check_folder();
    }

    // The next run after a kill cleans up and finishes.
    write_file("rom.sfc", before);
    // Stops 0-3 link the backup; 4 creates the new image's temporary file, 5 and on write it.
    ASSERT_TRUE(insert_killed_at_stop(6));
    ASSERT_NE(temporary_files_in(), std::vector<std::string>{});
    process_result finish = gmtool({"insert"});
    EXPECT_EQ(finish.status, 0) << finish.err;
    EXPECT_EQ(read_file("rom.sfc"), after);
    EXPECT_EQ(temporary_files_in(), std::vector<std::string>{});
    EXPECT_FALSE(file_exists(".rom.sfc.gmtools-lock"));

    for (const kill_tally* counts : {&at_steps, &at_random}) {
        EXPECT_EQ(counts->other, 0) << label;
        std::printf("%s, killed %s: %d runs, old bytes %d, new bytes %d, anything else %d\n", label,
                    counts == &at_steps ? "before each write step" : "at random moments", counts->runs,
                    counts->old_bytes, counts->new_bytes, counts->other);
    }
    EXPECT_GT(at_steps.runs, 10);
    EXPECT_GT(at_steps.old_bytes, 0);
    EXPECT_GT(at_steps.new_bytes, 0);
}

// One whole insertion of rom.sfc as it is now gives the new bytes; then
// insertions of the old bytes are killed.
void kill_insertions_of_the_rom_as_it_is(const char* label)
{
    const bytes before = read_file("rom.sfc");
    ASSERT_EQ(gmtool({"insert"}).status, 0);
    const bytes after = read_file("rom.sfc");
    ASSERT_NE(after, before);
    kill_insertions(before, after, label);
}

TEST(CliInsertKilled, FirstInsertionIsOldOrNewAfterEveryKill)
{
    extracted_game t;
    kill_insertions_of_the_rom_as_it_is("first insertion");
}

TEST(CliInsertKilled, SecondInsertionOverTheFirstIsOldOrNewAfterEveryKill)
{
    extracted_game t;
    ASSERT_EQ(gmtool({"insert"}).status, 0);
    // Edited graphics: the second insertion's streams go where the first
    // insertion's streams lie, which the old pointers name.
    for (size_t k = 0; k < t.game.graphics.size(); k += 2) {
        const game_graphic& graphic = t.game.graphics[k];
        if (k % 50 == 3)
            continue;
        bytes edited = graphic.unpacked;
        for (size_t i = 0; i < edited.size(); ++i)
            edited[i] = static_cast<uint8_t>(edited[i] ^ (i * 13 + k));
        write_file(graphic_file_path(graphic.record), edited);
    }
    kill_insertions_of_the_rom_as_it_is("second insertion");
}

// ---- what insert says ----

TEST(CliInsert, ExplicitValuesWinOverTheProjectsAndTheReportNamesWhereEachCameFrom)
{
    extracted_game t;
    const std::string recorded = read_text("data.xml");  // 180000 and 10CC8A, as extraction writes them
    const std::string without_position = with_attribute(recorded, "compressed_data_position", "");
    struct row {
        const std::string* project;
        std::vector<std::string> options;
        const char* start;
        const char* settings;
    } rows[] = {
        {&recorded, {}, "a partir de 180000:", "Posição 180000 (data.xml), máximo 10cc8a (data.xml).\n"},
        {&recorded, {"--position", "200000"}, "a partir de 200000:",
         "Posição 200000 (--position), máximo 10cc8a (data.xml).\n"},
        {&recorded, {"--max", "100000", "--position", "1c0000"}, "de 100000 (1048576) bytes a partir de 1c0000:",
         "Posição 1c0000 (--position), máximo 100000 (--max).\n"},
        {&without_position, {}, "a partir de 180000:", "Posição 180000 (padrão), máximo 10cc8a (data.xml).\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.settings);
        write_text("data.xml", *r.project);
        std::vector<std::string> args = {"insert", "--dry-run"};
        args.insert(args.end(), r.options.begin(), r.options.end());
        process_result dry = gmtool(args);
        EXPECT_EQ(dry.status, 0) << dry.err;
        EXPECT_EQ(dry.err, "");
        EXPECT_NE(dry.out.find(r.start), std::string::npos) << dry.out;
        EXPECT_EQ(dry.out.substr(dry.out.rfind("Posição")), r.settings);
    }

    // Written: the data lies where the option says, not where data.xml says.
    write_text("data.xml", recorded);
    process_result insert = gmtool({"insert", "--position", "200000"});
    ASSERT_EQ(insert.status, 0) << insert.err;
    EXPECT_EQ(insert.out.substr(insert.out.rfind("Posição")),
              "Posição 200000 (--position), máximo 10cc8a (data.xml).\n");
    EXPECT_EQ(get_le(read_file("rom.sfc"), 0x01E391, 3), 0x600000u);
    EXPECT_EQ(read_text("data.xml"), recorded);
}

TEST(CliInsert, RefusedDryRunPrintsNoRoomLeft)
{
    extracted_game t;
    const std::string project = with_attribute(
        with_attribute(read_text("data.xml"), "compressed_data_position", ""), "max_compressed_size", "");
    write_text("data.xml", project);
    bytes other = t.game.image;
    std::copy_n("OTHER GAME           ", 21, other.begin() + 0xFFC0);
    struct row {
        const char* name;
        std::vector<std::string> args;
        std::string err_start;
    } rows[] = {
        {"past the HiROM space", {"insert", "--dry-run", "--position", "3fff00"},
         "Os dados comprimidos passariam do fim do espaço HiROM (0x400000).\n"},
        {"far past it", {"insert", "--dry-run", "--position", "500000"},
         "Os dados comprimidos passariam do fim do espaço HiROM (0x400000).\n"},
        {"over the table", {"insert", "--dry-run", "--position", "1e000"}, "Os dados comprimidos (01e000 a "},
        {"over the header", {"insert", "--dry-run", "--position", "ff00"}, "Os dados comprimidos (00ff00 a "},
        {"too much data", {"insert", "--dry-run", "--max", "10"}, "Compressão insuficiente.\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        process_result result = gmtool(r.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out.find("sobram"), std::string::npos) << result.out;
        EXPECT_EQ(result.err.compare(0, r.err_start.size(), r.err_start), 0) << result.err;
        EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    }
    write_file("rom.sfc", other);
    process_result wrong = gmtool({"insert", "--dry-run"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out.find("sobram"), std::string::npos);
    EXPECT_EQ(wrong.err, "A ROM [" + (fs::current_path() / "rom.sfc").string() +
                             "] não aparenta ser do jogo esperado. ROM ID encontrado: [OTHER GAME           ]\n");
    EXPECT_EQ(read_file("rom.sfc"), other);
}

TEST(CliInsert, OneMessagePerFailure)
{
    extracted_game t;
    const std::string sixth = graphic_file_path(t.game.graphics[5].record);
    fs::remove(sixth);
    process_result missing = gmtool({"insert"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "O gráfico [" + sixth + "] que data.xml lista não existe. Restaure o arquivo, extraia os "
                           "gráficos de novo ou tire-o de data.xml.\n");
    write_file(sixth, t.game.graphics[5].unpacked);

    // Not enough room: by how much, and what packs smaller.
    write_text("data.xml", with_attribute(read_text("data.xml"), "max_compressed_size", "100"));
    for (bool optimal : {false, true}) {
        std::vector<std::string> args{"insert"};
        if (optimal)
            args.push_back("--optimal");
        process_result full = gmtool(args);
        EXPECT_EQ(full.status, 1);
        unsigned long long hex = 0, decimal = 0;
        ASSERT_EQ(std::sscanf(full.err.c_str(), "Compressão insuficiente.\nFaltam %llx (%llu) bytes", &hex, &decimal), 2)
            << full.err;
        EXPECT_EQ(hex, decimal);
        EXPECT_GT(hex, 0u);
        EXPECT_EQ(full.err.find("--optimal comprime mais") != std::string::npos, !optimal) << full.err;
        EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    }
}

TEST(CliInsert, OutputWritesANewFile)
{
    extracted_game t;
    const std::string rom_path = (fs::current_path() / "rom.sfc").string();
    process_result made = gmtool({"insert", "--output", "patched.sfc"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.substr(0, made.out.find('\n') + 1), "Arquivos comprimidos com sucesso!\n");
    EXPECT_EQ(made.out.compare(made.out.find('\n') + 1, 28, "ROM gravada: [patched.sfc]; "), 0) << made.out;
    EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    bytes patched = read_file("patched.sfc");
    ASSERT_EQ(gmtool({"insert"}).status, 0);
    EXPECT_EQ(read_file("rom.sfc"), patched);

    write_file("rom.sfc", t.game.image);
    fs::create_symlink("rom.sfc", "alias.sfc");
    for (const std::string& output : {rom_path, std::string("rom.sfc"), std::string("alias.sfc")}) {
        process_result same = gmtool({"insert", "--output", output});
        EXPECT_EQ(same.status, 1);
        EXPECT_EQ(same.err, "O arquivo de saída [" + output + "] é a própria ROM de origem [" + rom_path + "].\n");
        EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    }
    process_result no_name = gmtool({"insert", "--output"});
    EXPECT_EQ(no_name.status, 2);
}

}  // namespace
