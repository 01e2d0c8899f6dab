// gmtool.exe's texts on a Windows console and redirected: on a console they
// must show right whatever its code page (850 is a Brazilian console's), and
// redirected they keep the program's Windows-1252 bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <windows.h>

#include "cli/console_output.h"

namespace {

TEST(ConsoleOutput, Cp1252BecomesUtf16)
{
    // "Memória insuficiente." and the two accented letters of "não é", plus
    // the euro sign, which lies where Latin-1 has a control character.
    const char text[] = "Mem\xF3ria n\xE3o \xE9 \x80";
    EXPECT_EQ(utf16_from_cp1252(text, sizeof text - 1), std::wstring(L"Mem\u00F3ria n\u00E3o \u00E9 \u20AC"));
    EXPECT_EQ(utf16_from_cp1252("", 0), std::wstring());
}

TEST(ConsoleOutput, RedirectedOutputKeepsTheBytes)
{
    char folder[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    std::string path = std::string(folder) + "gm_console_redirected.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(is_console(file));
    emit_text(file, "Mem\xF3ria insuficiente.\n");
    print_text(file, "%d gr\xE1" "ficos\n", 356);
    std::fclose(file);
    file = std::fopen(path.c_str(), "rb");
    char got[128] = {};
    size_t n = std::fread(got, 1, sizeof got, file);
    std::fclose(file);
    std::remove(path.c_str());
    EXPECT_EQ(std::string(got, n), "Mem\xF3ria insuficiente.\n356 gr\xE1" "ficos\n");
}

// gmtool.exe's path as Windows sees it under Wine (the Unix path on drive Z:).
std::string gmtool_exe()
{
    std::string program = "Z:" GMTOOL_EXE;
    for (char& c : program)
        if (c == '/')
            c = '\\';
    return program;
}

// Runs gmtool.exe with its standard output and error on the given handles.
DWORD run_gmtool_exe(const std::string& arguments, HANDLE out, HANDLE err)
{
    std::string command = "\"" + gmtool_exe() + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 999;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return exit_code;
}

TEST(ConsoleOutput, RedirectedGmtoolWritesWindows1252)
{
    CreateDirectoryA("gm_redirected_folder.sfc", nullptr);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileA("gm_redirected.err", GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(run_gmtool_exe("extract gm_redirected_folder.sfc", file, file), 1u);
    CloseHandle(file);
    std::FILE* in = std::fopen("gm_redirected.err", "rb");
    ASSERT_NE(in, nullptr);
    char got[256] = {};
    size_t n = std::fread(got, 1, sizeof got, in);
    std::fclose(in);
    std::remove("gm_redirected.err");
    RemoveDirectoryA("gm_redirected_folder.sfc");
    EXPECT_EQ(std::string(got, n), "Erro ao abrir arquivo [gm_redirected_folder.sfc]\r\n"
                                   "N\xE3o \xE9 um arquivo comum (pasta, FIFO, dispositivo ou socket): "
                                   "[gm_redirected_folder.sfc].\r\n");
}

// The characters of the console's first `count` cells from the top left.
std::wstring console_cells(HANDLE console, SHORT row, DWORD count)
{
    std::wstring cells(count, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, &cells[0], count, COORD{0, row}, &read);
    cells.resize(read);
    return cells;
}

TEST(ConsoleOutput, ConsoleShowsTheLettersWhateverItsCodePage)
{
    // The console the program has (under Wine a headless one), or a new one.
    auto open_console = [] {
        return CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    HANDLE console = open_console();
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) {
        FreeConsole();
        AllocConsole();
        console = open_console();
    }
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode))
        GTEST_SKIP() << "no console can be made here";
    SetConsoleOutputCP(850);
    // A clean screen and the cursor at the top left.
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterW(console, L' ', cells, COORD{0, 0}, &written);
    SetConsoleCursorPosition(console, COORD{0, 0});

    std::FILE* stream = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(console), 0), "w");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(is_console(stream));
    const std::wstring shown = L"Mem\u00F3ria insuficiente. N\u00E3o \u00E9 um arquivo comum.";
    emit_text(stream, "Mem\xF3ria insuficiente. N\xE3o \xE9 um arquivo comum.\n");
    std::fflush(stream);
    EXPECT_EQ(console_cells(console, 0, static_cast<DWORD>(shown.size())), shown);

    // The same bytes written as they are show other letters on this console.
    std::fputs("Mem\xF3ria insuficiente. N\xE3o \xE9 um arquivo comum.\n", stream);
    std::fflush(stream);
    EXPECT_NE(console_cells(console, 1, static_cast<DWORD>(shown.size())), shown);

    // gmtool.exe itself, its standard error on this console: a failure's message.
    CreateDirectoryA("gm_console_folder.sfc", nullptr);
    HANDLE inheritable = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), console, GetCurrentProcess(), &inheritable, 0, TRUE,
                                DUPLICATE_SAME_ACCESS));
    SetConsoleCursorPosition(console, COORD{0, 3});
    DWORD exit_code = run_gmtool_exe("extract gm_console_folder.sfc", inheritable, inheritable);
    CloseHandle(inheritable);
    RemoveDirectoryA("gm_console_folder.sfc");
    EXPECT_EQ(exit_code, 1u);
    const std::wstring message =
        L"N\u00E3o \u00E9 um arquivo comum (pasta, FIFO, dispositivo ou socket): [gm_console_folder.sfc].";
    // The diagnostic line on standard output first, then the message.
    EXPECT_EQ(console_cells(console, 3, 45), L"Erro ao abrir arquivo [gm_console_folder.sfc]");
    EXPECT_EQ(console_cells(console, 4, static_cast<DWORD>(message.size())), message);
}

}  // namespace
