// Real faults on a real file system: an unprivileged process meets read-only
// files, and a file-size limit makes a write fail midway. The tests run as
// root, which ignores permission bits, so the job runs in a forked child that
// drops to the nobody user or lowers its own file-size limit.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/messages.h"
#include "support/game_rom.h"
#include "workflows/workflows.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;

struct child_outcome {
    int result = -1;
    bool pending = false;
    std::string message;
};

// Runs job in a child process, as nobody or under a file-size limit, and
// brings back its result and error_text.
child_outcome in_child(const std::function<int()>& job, bool as_nobody, rlim_t file_size_limit = RLIM_INFINITY)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        bool ready = true;
        if (as_nobody)
            ready = setgid(nobody) == 0 && setuid(nobody) == 0;
        if (file_size_limit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
            rlimit limit{file_size_limit, file_size_limit};
            ready = ready && setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        clear_failure();
        char head[2] = {static_cast<char>(ready ? job() : 99), 0};
        head[1] = error_pending ? 1 : 0;
        std::fflush(stdout);
        if (write(channel[1], head, 2) == 2)
            (void)!write(channel[1], error_text, std::strlen(error_text));
        _exit(0);
    }
    close(channel[1]);
    std::string received;
    char buffer[512];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        received.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    child_outcome outcome;
    if (received.size() >= 2) {
        outcome.result = received[0];
        outcome.pending = received[1] != 0;
        outcome.message = received.substr(2);
    }
    return outcome;
}

// Lets nobody write everywhere in the working folder, then makes the given
// paths read-only.
void open_up_except(const std::vector<std::string>& read_only)
{
    fs::permissions(".", fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator("."))
        fs::permissions(entry.path(),
                        entry.is_directory() ? fs::perms::all
                                             : fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::group_write |
                                                   fs::perms::others_read | fs::perms::others_write);
    for (const std::string& path : read_only)
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

int extract_rom_file()
{
    rom_image rom;
    if (set_path(rom, "rom.sfc") != 0 || load(rom) != 0)
        return 98;
    return extract_graphics(rom);
}

int insert_default() { return insert_graphics(insert_settings_record{}, insert_options{}, nullptr); }

void expect_files(const game_rom& game, int count)
{
    for (int k = 0; k < count; ++k)
        EXPECT_EQ(read_file(graphic_file_path(game.graphics[k].record)), game.graphics[k].unpacked) << k;
    EXPECT_FALSE(file_exists(graphic_file_path(game.graphics[count + 1].record)));  // none after the failed one
}

TEST(ExtractFaults, ReadOnlyGraphicFileStopsWithEarlierFilesWritten)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    write_text("data.xml", "old");
    fs::create_directory("arquivos");
    const std::string fortieth = graphic_file_path(game.graphics[39].record);
    write_file(fortieth, {1, 2, 3});
    open_up_except({fortieth});

    child_outcome outcome = in_child(extract_rom_file, true);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_FALSE(outcome.pending);  // the diagnostic line only, as the dialog always had it
    expect_files(game, 39);
    EXPECT_EQ(read_file(fortieth), (bytes{1, 2, 3}));
    EXPECT_EQ(read_text("data.xml"), "old");
}

TEST(ExtractFaults, ReadOnlyProjectFileIsReported)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    write_text("data.xml", "old");
    open_up_except({"data.xml"});

    child_outcome outcome = in_child(extract_rom_file, true);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.pending);
    EXPECT_EQ(outcome.message, text_project_write_failed);
    for (const game_graphic& graphic : game.graphics)
        EXPECT_EQ(read_file(graphic_file_path(graphic.record)), graphic.unpacked);
    EXPECT_EQ(read_text("data.xml"), "old");
}

TEST(ExtractFaults, ShortGraphicWriteIsReported)
{
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    write_text("data.xml", "old");
    // Graphics 0 to 3 hold 1, 38, 75 and 64 bytes; graphic 4 holds 149.
    ASSERT_LE(game.graphics[2].unpacked.size(), 100u);
    ASSERT_GT(game.graphics[4].unpacked.size(), 100u);

    child_outcome outcome = in_child(extract_rom_file, false, 100);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, std::string("Erro de escrita de ") + graphic_file_path(game.graphics[4].record) + ".");
    expect_files(game, 4);
    EXPECT_EQ(read_text("data.xml"), "old");
}

struct extracted {
    scratch_folder folder;
    game_rom game = build_game_rom();
    bytes original = game.image;
    extracted()
    {
        write_file("rom.sfc", original);
        EXPECT_EQ(extract_rom_file(), 0);
    }
};

TEST(InsertFaults, ReadOnlyRomIsNotTouched)
{
    extracted t;
    open_up_except({"rom.sfc"});
    child_outcome outcome = in_child(insert_default, true);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, "A ROM [rom.sfc] não pode ser gravada: o arquivo é somente leitura.");
    EXPECT_EQ(read_file("rom.sfc"), t.original);
}

TEST(InsertFaults, WriteFailingMidwayLeavesTheRomAsItWas)
{
    extracted t;
    // The data goes 0x100 bytes before the end of the file, which may not grow:
    // the new file fails midway, and only the temporary file had been written.
    write_text("data.xml", with_attribute(read_text("data.xml"), "compressed_data_position", "2fff00"));
    child_outcome outcome = in_child(insert_default, false, t.original.size());
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, "Erro de escrita do arquivo temporário [.rom.sfc.gmtools-tmp]; nada foi alterado.");
    EXPECT_EQ(read_file("rom.sfc"), t.original);
    EXPECT_FALSE(file_exists(".rom.sfc.gmtools-tmp"));
}

}  // namespace

#endif
