// The cross-built gmtool.exe under Windows (Wine): insertion replaces the ROM
// through a temporary file beside it and MoveFileExW, leaves nothing behind,
// removes a killed run's leftover, refuses a read-only ROM and an output that
// is the source ROM under another spelling; names outside the ANSI code page
// work everywhere.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/windows_text.h"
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

TEST(Win32GmtoolInsert, AnyNameWindowsAllows)
{
    // Folders and ROMs named with letters of Windows-1252 and beyond it; the
    // arguments, data.xml, the temporary, lock and backup files, a killed
    // run's leftover and the output all keep them.
    struct row {
        const char* folder;
        const char* rom;
        const char* output;
    } rows[] = {
        {"Tradução & Grêndix ł", "Molta ç ł.sfc", "nova ã ł.sfc"},
        {"翻訳 ê", "中.sfc", "新しい.sfc"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.folder);
        scratch_folder root;
        fs::create_directory(fs::u8path(r.folder));
        fs::current_path(fs::u8path(r.folder));
        const std::string here = fs::current_path().u8string();
        game_rom game = build_game_rom();
        write_file(r.rom, game.image);

        process_result extract = gmtool(std::string("extract \"") + r.rom + "\"");
        ASSERT_EQ(extract.status, 0) << extract.err;
        std::string escaped = here + "\\" + r.rom;
        for (size_t at = escaped.find('&'); at != std::string::npos; at = escaped.find('&', at + 1))
            escaped.replace(at, 1, "&amp;");
        EXPECT_NE(read_text("data.xml").find(" path=\"" + escaped + "\" "), std::string::npos);

        const std::vector<std::string> names = names_in_folder();
        process_result insert = gmtool("insert");
        ASSERT_EQ(insert.status, 0) << insert.err;
        EXPECT_EQ(get_le(read_file(r.rom), 0x01E391, 3), 0x580000u);
        EXPECT_EQ(read_file(std::string(r.rom) + ".bak"), game.image);
        fs::remove(fs::u8path(std::string(r.rom) + ".bak"));
        EXPECT_EQ(names_in_folder(), names);  // no temporary or lock file left

        // A killed run's leftover beside it is found under its name and removed
        // (by a run that has something to write).
        write_file(r.rom, game.image);
        write_file("." + std::string(r.rom) + ".gmtools-tmp", bytes(777, 0x5A));
        process_result again = gmtool("insert --no-backup");
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(names_in_folder(), names);

        process_result output = gmtool(std::string("insert --output \"") + r.output + "\"");
        ASSERT_EQ(output.status, 0) << output.err;
        EXPECT_EQ(read_file(r.output), read_file(r.rom));
        fs::current_path(fs::u8path(root.path));
    }
}

TEST(Win32GmtoolInsert, PathLengthIsCountedInCharacters)
{
    // 259 characters are taken, however many UTF-8 bytes they make; 260 are not.
    scratch_folder root;
    const std::string here = fs::current_path().u8string();
    game_rom game = build_game_rom();
    for (size_t length : {259u, 260u}) {
        SCOPED_TRACE(length);
        const size_t letters = length - here.size() - 7;  // here\FOLDER\r.sfc
        ASSERT_LT(letters, 250u);
        // Folders of at most 100 letters: the Linux file system under Wine takes 255 bytes a name.
        std::string folder;
        for (size_t i = 0; i < letters; ++i)
            folder += (i % 100 == 99 && i + 1 < letters) ? "\\" : "ç";
        const std::string rom = here + "\\" + folder + "\\r.sfc";
        ASSERT_GT(rom.size(), 259u);  // in bytes
        fs::create_directories(fs::u8path(folder));
        write_file(folder + "\\r.sfc", game.image);
        process_result extract = gmtool("extract \"" + rom + "\"");
        if (length == 259) {
            EXPECT_EQ(extract.status, 0) << extract.err;
        } else {
            EXPECT_EQ(extract.status, 1);
            // The loading's line first (standard error holds both), then the reason.
            const std::string reason = "Caminho longo demais (o Windows aceita at\xE9 259 caracteres): [" +
                                       code_page_from_utf8(here.c_str(), 1252);
            EXPECT_EQ(extract.err.rfind("Erro ao abrir arquivo [", 0), 0u) << extract.err;
            EXPECT_NE(extract.err.find("]\r\n" + reason), std::string::npos) << extract.err;
        }
    }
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
