// The cross-built gmtool.exe under Windows (Wine): insertion replaces the ROM
// through a temporary file beside it and MoveFileExA, leaves nothing behind,
// removes a killed run's leftover, refuses a read-only ROM and an output that
// is the source ROM under another spelling.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/game_rom.h"

namespace fs = std::filesystem;

namespace {

// GMTOOL_EXE is the build's path on the host; Wine shows the host's root as Z:.
std::string gmtool_exe()
{
    std::string path = GMTOOL_EXE;
    if (!path.empty() && path[0] == '/') {
        for (char& c : path)
            if (c == '/')
                c = '\\';
        path = "Z:" + path;
    }
    return path;
}

struct run_result {
    DWORD status = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

HANDLE inheritable_file(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Runs gmtool.exe with args in the current folder; its output is caught in
// files of the system's temporary folder.
run_result gmtool(const std::string& args)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    std::string stem = std::string(temp) + "gmtool-exe-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(counter++);
    HANDLE out = inheritable_file(stem + ".out");
    HANDLE err = inheritable_file(stem + ".err");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    std::string line = "\"" + gmtool_exe() + "\" " + args;
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    run_result result;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &result.status);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(out);
    CloseHandle(err);
    result.out = read_text(stem + ".out");
    result.err = read_text(stem + ".err");
    DeleteFileA((stem + ".out").c_str());
    DeleteFileA((stem + ".err").c_str());
    return result;
}

std::vector<std::string> names_in_folder()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct extracted_game {
    scratch_folder folder;
    game_rom game = build_game_rom();
    extracted_game()
    {
        write_file("rom.sfc", game.image);
        run_result extract = gmtool("extract rom.sfc");
        EXPECT_EQ(extract.status, 0u) << extract.err;
    }
};

TEST(Win32GmtoolInsert, ReplacesTheRomThroughATemporaryFile)
{
    extracted_game t;
    const std::vector<std::string> names = names_in_folder();
    run_result first = gmtool("insert");
    ASSERT_EQ(first.status, 0u) << first.err;
    EXPECT_EQ(first.out.compare(0, 35, "Arquivos comprimidos com sucesso!\r\n"), 0) << first.out;
    const bytes patched = read_file("rom.sfc");
    EXPECT_NE(patched, t.game.image);
    EXPECT_EQ(get_le(patched, 0x01E391, 3), 0x580000u);
    EXPECT_EQ(names_in_folder(), names);  // no temporary file left

    // A killed run's leftover, even a read-only one, is removed and never taken for the ROM.
    write_file("rom.sfc", t.game.image);
    write_file(".rom.sfc.gmtools-tmp", bytes(777, 0x5A));
    SetFileAttributesA(".rom.sfc.gmtools-tmp", FILE_ATTRIBUTE_READONLY);
    run_result again = gmtool("insert");
    ASSERT_EQ(again.status, 0u) << again.err;
    EXPECT_EQ(read_file("rom.sfc"), patched);
    EXPECT_EQ(names_in_folder(), names);

    // The ROM's hidden attribute stays on the new file.
    write_file("rom.sfc", t.game.image);
    SetFileAttributesA("rom.sfc", FILE_ATTRIBUTE_HIDDEN);
    ASSERT_EQ(gmtool("insert").status, 0u);
    EXPECT_EQ(read_file("rom.sfc"), patched);
    EXPECT_NE(GetFileAttributesA("rom.sfc") & FILE_ATTRIBUTE_HIDDEN, 0u);
    SetFileAttributesA("rom.sfc", FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32GmtoolInsert, ReadOnlyRomIsRefused)
{
    extracted_game t;
    SetFileAttributesA("rom.sfc", FILE_ATTRIBUTE_READONLY);
    run_result refused = gmtool("insert");
    SetFileAttributesA("rom.sfc", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(refused.status, 1u);
    std::string rom_path = (fs::current_path() / "rom.sfc").string();
    // Windows-1252 bytes, CR LF.
    EXPECT_EQ(refused.err, "A ROM [" + rom_path + "] n\xE3o pode ser gravada: o arquivo \xE9 somente leitura.\r\n");
    EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    EXPECT_FALSE(file_exists(".rom.sfc.gmtools-tmp"));
}

TEST(Win32GmtoolInsert, OutputIsANewFileAndNeverTheSource)
{
    extracted_game t;
    run_result made = gmtool("insert --output new.sfc");
    ASSERT_EQ(made.status, 0u) << made.err;
    EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    EXPECT_EQ(get_le(read_file("new.sfc"), 0x01E391, 3), 0x580000u);
    EXPECT_FALSE(file_exists(".new.sfc.gmtools-tmp"));

    std::string rom_path = (fs::current_path() / "rom.sfc").string();
    for (const std::string& name : {std::string("rom.sfc"), std::string("ROM.SFC"), std::string(".\\rom.sfc"),
                                    std::string("..\\") + fs::current_path().filename().string() + "\\Rom.Sfc"}) {
        SCOPED_TRACE(name);
        run_result same = gmtool("insert --output " + name);
        EXPECT_EQ(same.status, 1u);
        EXPECT_EQ(same.err, "O arquivo de sa\xED" "da [" + name + "] \xE9 a pr\xF3pria ROM de origem [" + rom_path + "].\r\n");
        EXPECT_EQ(read_file("rom.sfc"), t.game.image);
    }
}

}  // namespace
