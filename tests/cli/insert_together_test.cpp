// Two gmtool insert runs on one ROM, from two projects: started together, or
// one held at a write step (the stop-before-write hook) while the other runs;
// and a ROM that another program writes while insertion runs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

// gmtool insert started in folder; with stop_hook, it stops before every write.
struct started_insert {
    std::string out_path = scratch_file_path(".out");
    std::string err_path = scratch_file_path(".err");
    pid_t pid = -1;
    started_insert(const std::string& folder, bool stop_hook)
    {
        const fs::path back = fs::current_path();
        fs::current_path(folder);
        run_options options;
        options.stop_before_write = stop_hook;
        pid = start_process(GMTOOL_PATH, {"insert"}, out_path, err_path, options);
        fs::current_path(back);
    }
    ~started_insert()
    {
        fs::remove(out_path);
        fs::remove(err_path);
    }
    // Waits for the next stop of the hook; false when the run ended instead.
    bool next_stop()
    {
        int status = 0;
        if (waitpid(pid, &status, WUNTRACED) != pid)
            return false;
        if (WIFSTOPPED(status))
            return true;
        ended(status);
        return false;
    }
    void go_on() { kill(pid, SIGCONT); }
    // Lets it run through every further stop to its end; its exit status.
    int finish()
    {
        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WUNTRACED) != pid)
                return exit_status;
            if (!WIFSTOPPED(status)) {
                ended(status);
                return exit_status;
            }
            go_on();
        }
    }
    std::string err() const { return read_text(err_path); }
    int exit_status = -1;
    void ended(int status) { exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// rom.sfc and two projects extracted from it, a and b, which edit different
// graphics and pack at different positions; the images each order of runs gives.
struct two_projects {
    scratch_folder folder;
    game_rom game = build_game_rom();
    bytes a_alone, b_alone, a_then_b, b_then_a;

    two_projects()
    {
        write_file("rom.sfc", game.image);
        for (const char* project : {"a", "b"}) {
            fs::create_directory(project);
            fs::current_path(project);
            EXPECT_EQ(run_process(GMTOOL_PATH, {"extract", "../rom.sfc"}).status, 0);
            const game_graphic& edited = game.graphics[project[0] == 'a' ? 10 : 20];
            bytes changed = edited.unpacked;
            for (uint8_t& b : changed)
                b = static_cast<uint8_t>(b ^ 0x5A);
            write_file(graphic_file_path(edited.record), changed);
            if (project[0] == 'b')
                write_text("data.xml", with_attribute(read_text("data.xml"), "compressed_data_position", "200000"));
            fs::current_path("..");
        }
        a_alone = inserted_by({"a"}, game.image);
        b_alone = inserted_by({"b"}, game.image);
        a_then_b = inserted_by({"a", "b"}, game.image);
        b_then_a = inserted_by({"b", "a"}, game.image);
        write_file("rom.sfc", game.image);
        fs::remove("rom.sfc.bak");
    }

    // The ROM after the projects' insertions one after the other, from start.
    bytes inserted_by(const std::vector<std::string>& projects, const bytes& start)
    {
        write_file("rom.sfc", start);
        for (const std::string& project : projects) {
            fs::current_path(project);
            process_result run = run_process(GMTOOL_PATH, {"insert"});
            EXPECT_EQ(run.status, 0) << run.err;
            fs::current_path("..");
        }
        return read_file("rom.sfc");
    }

    // The ROM's path as project's data.xml records it (extraction made it absolute).
    std::string rom_of(const char* project) const
    {
        return (fs::current_path() / project / "../rom.sfc").string();
    }

    std::string busy_message(const char* project) const
    {
        return "A ROM [" + rom_of(project) + "] está sendo gravada por outra execução (trava [" +
               (fs::current_path() / project / "../.rom.sfc.gmtools-lock").string() +
               "]); nada foi gravado. Tente de novo quando ela terminar.\n";
    }

    // Neither temporary files nor the lock file stay beside the ROM.
    void expect_nothing_left() const
    {
        EXPECT_EQ(temporary_files_in(), std::vector<std::string>{});
        EXPECT_FALSE(file_exists(".rom.sfc.gmtools-lock"));
    }
};

TEST(CliInsertTogether, TwoRunsStartedTogetherEachSeeTheOthersRom)
{
    two_projects t;
    ASSERT_NE(t.a_then_b, t.b_then_a);
    ASSERT_NE(t.a_then_b, t.b_alone);
    ASSERT_NE(t.b_then_a, t.a_alone);
    int both = 0, one = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        write_file("rom.sfc", t.game.image);
        fs::remove("rom.sfc.bak");
        started_insert a("a", false), b("b", false);
        const int a_status = a.finish(), b_status = b.finish();
        const bytes rom = read_file("rom.sfc");
        if (a_status == 0 && b_status == 0) {
            ++both;
            // The second run read what the first wrote: nothing of either is lost.
            EXPECT_TRUE(rom == t.a_then_b || rom == t.b_then_a);
            EXPECT_EQ(read_file("rom.sfc.bak"), rom == t.a_then_b ? t.a_alone : t.b_alone);
        } else {
            ++one;
            // Only a run that waited in vain may fail, and then says so.
            const bool a_won = a_status == 0;
            EXPECT_EQ(a_won ? b_status : a_status, 1);
            EXPECT_EQ(a_won ? b.err() : a.err(), t.busy_message(a_won ? "b" : "a"));
            EXPECT_EQ(rom, a_won ? t.a_alone : t.b_alone);
        }
        t.expect_nothing_left();
    }
    std::printf("two insertions started together, 30 rounds: both written %d, one refused %d\n", both, one);
}

TEST(CliInsertTogether, RunHeldAtAWriteStepHoldsTheOtherOff)
{
    two_projects t;
    // The second run meets the lock for its whole wait, refuses, and writes nothing.
    {
        started_insert a("a", true);
        ASSERT_TRUE(a.next_stop());
        started_insert b("b", false);
        EXPECT_EQ(b.finish(), 1);
        EXPECT_EQ(b.err(), t.busy_message("b"));
        EXPECT_EQ(read_file("rom.sfc"), t.game.image);
        a.go_on();
        EXPECT_EQ(a.finish(), 0) << a.err();
        EXPECT_EQ(read_file("rom.sfc"), t.a_alone);
        t.expect_nothing_left();
    }
    // Released within the wait, the second run goes on with the first one's ROM.
    write_file("rom.sfc", t.game.image);
    {
        started_insert a("a", true);
        ASSERT_TRUE(a.next_stop());
        started_insert b("b", false);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        a.go_on();
        EXPECT_EQ(a.finish(), 0) << a.err();
        EXPECT_EQ(b.finish(), 0) << b.err();
        EXPECT_EQ(read_file("rom.sfc"), t.a_then_b);
        EXPECT_EQ(read_file("rom.sfc.bak"), t.a_alone);
        t.expect_nothing_left();
    }
}

TEST(CliInsertTogether, RomWrittenByAnotherProgramMeanwhileIsNotReplaced)
{
    two_projects t;
    // How many write steps a whole run makes (the backup's, then the ROM's).
    int steps = 0;
    {
        started_insert a("a", true);
        while (a.next_stop()) {
            ++steps;
            a.go_on();
        }
        ASSERT_EQ(a.exit_status, 0);
    }
    ASSERT_GT(steps, 6);
    bytes other = t.game.image;
    other[0x250000] ^= 0xFF;  // an emulator's or editor's save, say
    struct row {
        const char* name;
        int step;
    } rows[] = {
        {"before the backup", 0},
        {"while the new ROM is written", steps - 4},
        {"just before the rename", steps - 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write_file("rom.sfc", t.game.image);
        fs::remove("rom.sfc.bak");
        started_insert a("a", true);
        for (int step = 0; step <= r.step; ++step) {
            ASSERT_TRUE(a.next_stop());
            if (step < r.step)
                a.go_on();
        }
        write_file("rom.sfc", other);
        a.go_on();
        EXPECT_EQ(a.finish(), 1);
        EXPECT_EQ(a.err(), "A ROM [" + t.rom_of("a") +
                               "] mudou depois de lida (outro programa a gravou); nada foi gravado. Execute a inserção "
                               "de novo.\n");
        EXPECT_EQ(read_file("rom.sfc"), other);
        t.expect_nothing_left();
    }
}

}  // namespace
