// The cross-built gmtool.exe under Windows (Wine): insertion replaces the ROM
// through a temporary file beside it and MoveFileExA, leaves nothing behind,
// removes a killed run's leftover, refuses a read-only ROM and an output that
// is the source ROM under another spelling.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "support/child_process.h"
#include "support/game_rom.h"

namespace fs = std::filesystem;

namespace {

process_result gmtool(const std::string& args) { return run_process(GMTOOL_EXE, args); }

struct extracted_game {
    scratch_folder folder;
    game_rom game = build_game_rom();
    extracted_game()
    {
        write_file("rom.sfc", game.image);
        process_result extract = gmtool("extract rom.sfc");
        EXPECT_EQ(extract.status, 0) << extract.err;
    }
};

TEST(Win32GmtoolInsert, ReplacesTheRomThroughATemporaryFile)
{
    extracted_game t;
    const std::vector<std::string> names = names_in_folder();
    process_result first = gmtool("insert");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out.compare(0, 35, "Arquivos comprimidos com sucesso!\r\n"), 0) << first.out;
    const bytes patched = read_file("rom.sfc");
    EXPECT_NE(patched, t.game.image);
    EXPECT_EQ(get_le(patched, 0x01E391, 3), 0x580000u);
    EXPECT_EQ(read_file("rom.sfc.bak"), t.game.image);
    fs::remove("rom.sfc.bak");
    EXPECT_EQ(names_in_folder(), names);  // no temporary file left, no lock file

    // A killed run's leftover, even a read-only one, is removed and never taken for the ROM.
    write_file("rom.sfc", t.game.image);
    write_file(".rom.sfc.gmtools-tmp", bytes(777, 0x5A));
    SetFileAttributesA(".rom.sfc.gmtools-tmp", FILE_ATTRIBUTE_READONLY);
    process_result again = gmtool("insert --no-backup");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(read_file("rom.sfc"), patched);
    EXPECT_EQ(names_in_folder(), names);

    // The ROM's hidden attribute stays on the new file.
    write_file("rom.sfc", t.game.image);
    SetFileAttributesA("rom.sfc", FILE_ATTRIBUTE_HIDDEN);
    ASSERT_EQ(gmtool("insert").status, 0);
    EXPECT_EQ(read_file("rom.sfc"), patched);
    EXPECT_NE(GetFileAttributesA("rom.sfc") & FILE_ATTRIBUTE_HIDDEN, 0u);
    SetFileAttributesA("rom.sfc", FILE_ATTRIBUTE_NORMAL);
}

// The lock is a file opened without sharing: while this process holds it,
// gmtool.exe waits, then refuses; the ROM stays as it was.
TEST(Win32GmtoolInsert, LockHeldByAnotherProcessIsWaitedForThenRefused)
{
    extracted_game t;
    const std::string rom_path = (fs::current_path() / "rom.sfc").string();
    {
        file_lock held;
        ASSERT_EQ(take_file_lock("rom.sfc", 0, held), lock_taken);
        process_result refused = gmtool("insert");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "A ROM [" + rom_path + "] est\xE1 sendo gravada por outra execu\xE7\xE3o (trava [" +
                                   (fs::current_path() / ".rom.sfc.gmtools-lock").string() +
                                   "]); nada foi gravado. Tente de novo quando ela terminar.\r\n");
        EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    }
    EXPECT_FALSE(file_exists(".rom.sfc.gmtools-lock"));
    process_result free = gmtool("insert");
    EXPECT_EQ(free.status, 0) << free.err;
    EXPECT_NE(read_file("rom.sfc"), t.game.image);
}

TEST(Win32GmtoolInsert, ReadOnlyRomIsRefused)
{
    extracted_game t;
    SetFileAttributesA("rom.sfc", FILE_ATTRIBUTE_READONLY);
    process_result refused = gmtool("insert");
    SetFileAttributesA("rom.sfc", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(refused.status, 1);
    std::string rom_path = (fs::current_path() / "rom.sfc").string();
    // Windows-1252 bytes, CR LF.
    EXPECT_EQ(refused.err, "A ROM [" + rom_path + "] n\xE3o pode ser gravada: o arquivo \xE9 somente leitura.\r\n");
    EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    EXPECT_FALSE(file_exists(".rom.sfc.gmtools-tmp"));
}

TEST(Win32GmtoolInsert, OutputIsANewFileAndNeverTheSource)
{
    extracted_game t;
    process_result made = gmtool("insert --output new.sfc");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    EXPECT_EQ(get_le(read_file("new.sfc"), 0x01E391, 3), 0x580000u);
    EXPECT_FALSE(file_exists(".new.sfc.gmtools-tmp"));

    std::string rom_path = (fs::current_path() / "rom.sfc").string();
    for (const std::string& name : {std::string("rom.sfc"), std::string("ROM.SFC"), std::string(".\\rom.sfc"),
                                    std::string("..\\") + fs::current_path().filename().string() + "\\Rom.Sfc"}) {
        SCOPED_TRACE(name);
        process_result same = gmtool("insert --output " + name);
        EXPECT_EQ(same.status, 1);
        EXPECT_EQ(same.err, "O arquivo de sa\xED" "da [" + name + "] \xE9 a pr\xF3pria ROM de origem [" + rom_path + "].\r\n");
        EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    }
}

}  // namespace
