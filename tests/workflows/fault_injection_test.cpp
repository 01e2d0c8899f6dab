// Real faults on a real file system: an unprivileged process meets read-only
// files, and a file-size limit makes a write fail midway. The tests run as
// root, which ignores permission bits, so the job runs in a forked child that
// drops to the nobody user or lowers its own file-size limit.
#if !defined(_WIN32)

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "base/messages.h"
#include "support/child_process.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

const child_limits as_nobody = {RLIM_INFINITY, true};

child_limits file_size_limit(rlim_t size)
{
    child_limits limits;
    limits.file_size = size;
    return limits;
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

int extract_here() { return extract_rom_file("rom.sfc"); }

int insert_default() { return insert_graphics(insert_settings_record{}, insert_options{}, nullptr); }

// A working folder with the game's ROM and an old data.xml, before extraction.
struct rom_before_extraction {
    scratch_folder folder;
    game_rom game = build_game_rom();
    rom_before_extraction()
    {
        write_file("rom.sfc", game.image);
        write_text("data.xml", "old");
    }
};

// A read-only output is found before anything is written, like every other
// output extraction refuses.
TEST(ExtractFaults, ReadOnlyOutputStopsBeforeAnythingIsWritten)
{
    if (!can_become_nobody())
        GTEST_SKIP() << no_nobody_reason;
    struct read_only_case {
        int graphic;  // the read-only graphic file, or -1 for data.xml
        std::string message;
    };
    const read_only_case cases[] = {
        {39, "O arquivo de saída [arquivos/grafico_c1e454.bin] não pode ser gravado: é somente leitura."},
        {-1, "O arquivo de saída [data.xml] não pode ser gravado: é somente leitura."},
    };
    for (const read_only_case& r : cases) {
        SCOPED_TRACE(r.message);
        rom_before_extraction t;
        fs::create_directory("arquivos");
        const std::string read_only = r.graphic < 0 ? "data.xml" : graphic_file_path(t.game.graphics[static_cast<size_t>(r.graphic)].record);
        if (r.graphic >= 0)
            write_file(read_only, {1, 2, 3});
        open_up_except({read_only});

        child_outcome outcome = run_in_child(extract_here, as_nobody);
        EXPECT_EQ(outcome.result, 1);
        EXPECT_TRUE(outcome.pending);
        EXPECT_EQ(outcome.message, r.message);
        EXPECT_EQ(names_in_folder("arquivos").size(), r.graphic < 0 ? 0u : 1u);
        if (r.graphic >= 0) {
            EXPECT_EQ(read_file(read_only), (bytes{1, 2, 3}));
        }
        EXPECT_EQ(read_text("data.xml"), "old");
    }
}

TEST(ExtractFaults, ShortGraphicWriteIsReported)
{
    rom_before_extraction t;
    const game_rom& game = t.game;
    // Graphics 0 to 3 hold 1, 38, 75 and 64 bytes; graphic 4 holds 149.
    ASSERT_LE(game.graphics[2].unpacked.size(), 100u);
    ASSERT_GT(game.graphics[4].unpacked.size(), 100u);

    child_outcome outcome = run_in_child(extract_here, file_size_limit(100));
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.message, std::string("Erro de escrita de ") + graphic_file_path(game.graphics[4].record) + ".");
    // No file takes its place before every one is written whole.
    EXPECT_EQ(names_in_folder("arquivos"), std::vector<std::string>{});
    EXPECT_EQ(read_text("data.xml"), "old");
}

struct extracted {
    scratch_folder folder;
    game_rom game = build_game_rom();
    bytes original = game.image;
    extracted()
    {
        write_file("rom.sfc", original);
        EXPECT_EQ(extract_here(), 0);
    }
};

TEST(InsertFaults, ReadOnlyRomIsNotTouched)
{
    if (!can_become_nobody())
        GTEST_SKIP() << no_nobody_reason;
    extracted t;
    open_up_except({"rom.sfc"});
    child_outcome outcome = run_in_child(insert_default, as_nobody);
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
    child_outcome outcome = run_in_child(insert_default, file_size_limit(t.original.size()));
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(without_process_ids(outcome.message),
              "Erro de escrita do arquivo temporário [.rom.sfc.PID.gmtools-tmp]; nada foi alterado.");
    EXPECT_EQ(read_file("rom.sfc"), t.original);
    EXPECT_EQ(temporary_files_in(), std::vector<std::string>{});
}

TEST(InsertFaults, ReadOnlyRomOrFolderIsRefusedBeforeAnythingIsWritten)
{
    if (!can_become_nobody())
        GTEST_SKIP() << no_nobody_reason;
    extracted t;
    struct row {
        const char* name;
        std::vector<std::string> read_only;
        bool read_only_folder;
        bool dry_run;
        std::string message;
    } rows[] = {
        {"read-only ROM", {"rom.sfc"}, false, false, "A ROM [rom.sfc] não pode ser gravada: o arquivo é somente leitura."},
        {"read-only ROM, dry run", {"rom.sfc"}, false, true,
         "A ROM [rom.sfc] não pode ser gravada: o arquivo é somente leitura."},
        {"read-only folder", {}, true, false,
         "Não foi possível criar o arquivo temporário [.rom.sfc.PID.gmtools-tmp] na pasta do arquivo a gravar; nada foi "
         "gravado."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        open_up_except(r.read_only);
        if (r.read_only_folder)
            fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const bool dry_run = r.dry_run;
        child_outcome outcome = run_in_child(
            [dry_run] {
                insert_options options;
                options.dry_run = dry_run;
                return insert_graphics(insert_settings_record{}, options, nullptr);
            },
            as_nobody);
        fs::permissions(".", fs::perms::all);
        EXPECT_EQ(outcome.result, 1);
        EXPECT_EQ(without_process_ids(outcome.message), r.message);
        EXPECT_EQ(read_file("rom.sfc"), t.original);
        EXPECT_EQ(temporary_files_in(), std::vector<std::string>{});
    }
}

// The replacement keeps what the old file had: its permission bits and owner,
// and a link in the ROM's place stays a link to the file that is patched.
TEST(InsertFaults, ReplacementKeepsModeOwnerAndLinks)
{
    if (!can_become_nobody())
        GTEST_SKIP() << no_nobody_reason;
    extracted t;
    ASSERT_EQ(insert_default(), 0);
    const bytes patched = read_file("rom.sfc");

    write_file("rom.sfc", t.original);
    ASSERT_EQ(chmod("rom.sfc", 0640), 0);
    ASSERT_EQ(chown("rom.sfc", nobody_user, nobody_user), 0);
    clear_failure();
    ASSERT_EQ(insert_default(), 0) << error_text;
    struct stat info;
    ASSERT_EQ(stat("rom.sfc", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, nobody_user);
    EXPECT_EQ(info.st_gid, nobody_user);
    EXPECT_EQ(read_file("rom.sfc"), patched);

    // data.xml names a link to a link; the file at the end of the chain lives
    // in another folder, which gets the temporary file.
    fs::create_directories("store/roms");
    write_file("store/roms/game.sfc", t.original);
    fs::create_symlink("roms/game.sfc", "store/link.sfc");
    fs::create_symlink("store/link.sfc", "rom-link.sfc");
    write_text("data.xml", with_attribute(read_text("data.xml"), "path", "rom-link.sfc"));
    clear_failure();
    ASSERT_EQ(insert_default(), 0) << error_text;
    EXPECT_TRUE(fs::is_symlink("rom-link.sfc"));
    EXPECT_TRUE(fs::is_symlink("store/link.sfc"));
    EXPECT_EQ(fs::read_symlink("rom-link.sfc"), "store/link.sfc");
    EXPECT_EQ(fs::read_symlink("store/link.sfc"), "roms/game.sfc");
    EXPECT_EQ(read_file("store/roms/game.sfc"), patched);
    EXPECT_FALSE(file_exists("store/roms/.game.sfc.gmtools-tmp"));
    EXPECT_FALSE(file_exists(".rom-link.sfc.gmtools-tmp"));

    // --output through a link (or a hard link) to the source is the source.
    write_file("store/roms/game.sfc", t.original);
    fs::create_hard_link("store/roms/game.sfc", "hard.sfc");
    for (const char* output : {"rom-link.sfc", "store/link.sfc", "hard.sfc", "store/roms/../roms/game.sfc"}) {
        SCOPED_TRACE(output);
        insert_options options;
        options.output_path = output;
        clear_failure();
        EXPECT_EQ(insert_graphics(insert_settings_record{}, options, nullptr), 1);
        EXPECT_EQ(std::string(error_text), std::string("O arquivo de saída [") + output +
                                               "] é a própria ROM de origem [rom-link.sfc].");
        EXPECT_EQ(read_file("store/roms/game.sfc"), t.original);
    }

    // A leftover temporary file that is a link is removed, never followed.
    write_file("victim.bin", {1, 2, 3});
    fs::create_symlink("../../victim.bin", "store/roms/.game.sfc.gmtools-tmp");
    clear_failure();
    ASSERT_EQ(insert_default(), 0) << error_text;
    EXPECT_EQ(read_file("victim.bin"), (bytes{1, 2, 3}));
    EXPECT_EQ(read_file("store/roms/game.sfc"), patched);
    EXPECT_FALSE(fs::exists(fs::symlink_status("store/roms/.game.sfc.gmtools-tmp")));
}

// A ROM that is a FIFO, a folder, or missing: refused without blocking.
TEST(InsertFaults, RomThatIsNoRegularFileIsRefused)
{
    extracted t;
    const std::string project = read_text("data.xml");
    ASSERT_EQ(mkfifo("fifo.sfc", 0600), 0);
    fs::create_directory("folder.sfc");
    struct row {
        const char* path;
        std::string message;
    } rows[] = {
        {"fifo.sfc", "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [fifo.sfc]."},
        {"folder.sfc", "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [folder.sfc]."},
        {"missing.sfc", "Rom [missing.sfc] não encontrada."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        write_text("data.xml", with_attribute(project, "path", r.path));
        clear_failure();
        EXPECT_EQ(insert_default(), 1);
        EXPECT_EQ(std::string(error_text), r.message);
    }
    EXPECT_FALSE(file_exists("missing.sfc"));
}

}  // namespace

#endif
