// gmtool.exe's texts (UTF-8 inside) on a Windows console and redirected: on a
// console they must show right whatever its code page (850 is a Brazilian
// console's), also outside Windows-1252; redirected they are Windows-1252
// bytes, as the program has always written them there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <windows.h>

#include "base/windows_text.h"
#include "cli/console_output.h"

namespace {

TEST(ConsoleOutput, Utf8BecomesUtf16OnAConsoleAndWindows1252Redirected)
{
    // The euro sign lies where Latin-1 has a control character; "ł" is not in
    // Windows-1252 at all.
    struct row {
        const char* text;
        const wchar_t* console;
        std::string redirected;
    } rows[] = {
        {"Memória não é €", L"Mem\u00F3ria n\u00E3o \u00E9 \u20AC", "Mem\xF3ria n\xE3o \xE9 \x80"},
        {"Gałązka", L"Ga\u0142\u0105zka", "Ga??zka"},
        {"中", L"\u4E2D", "?"},
        {"", L"", ""},
        {"bad \xE7 byte", L"bad \uFFFD byte", "bad ? byte"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(utf16_for_display(r.text), std::wstring(r.console)) << r.text;
        EXPECT_EQ(redirected_bytes(r.text), r.redirected) << r.text;
    }
}

TEST(ConsoleOutput, RedirectedOutputKeepsTheBytes)
{
    char folder[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    std::string path = std::string(folder) + "gm_console_redirected.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(is_console(file));
    emit_text(file, "Memória insuficiente.\n");
    print_text(file, "%d gráficos em %s\n", 356, "Tradução ł");
    std::fclose(file);
    file = std::fopen(path.c_str(), "rb");
    char got[128] = {};
    size_t n = std::fread(got, 1, sizeof got, file);
    std::fclose(file);
    std::remove(path.c_str());
    EXPECT_EQ(std::string(got, n), "Mem\xF3ria insuficiente.\n356 gr\xE1" "ficos em Tradu\xE7\xE3o ?\n");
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

// Runs gmtool.exe with its standard output and error on the given handles;
// arguments UTF-8.
DWORD run_gmtool_exe(const std::string& arguments, HANDLE out, HANDLE err)
{
    std::wstring command;
    utf16_from_utf8("\"" + gmtool_exe() + "\" " + arguments, command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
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
    const std::wstring shown = L"Mem\u00F3ria insuficiente. N\u00E3o \u00E9 um arquivo comum: \u0142.";
    emit_text(stream, "Memória insuficiente. Não é um arquivo comum: ł.\n");
    std::fflush(stream);
    EXPECT_EQ(console_cells(console, 0, static_cast<DWORD>(shown.size())), shown);

    // The same bytes written as they are show other letters on this console.
    std::fputs("Memória insuficiente. Não é um arquivo comum: ł.\n", stream);
    std::fflush(stream);
    EXPECT_NE(console_cells(console, 1, static_cast<DWORD>(shown.size())), shown);

    // gmtool.exe itself, its standard error on this console: a failure's
    // message, with a name from its arguments that the ANSI code page lacks.
    CreateDirectoryW(L"gm_console_\u0142.sfc", nullptr);
    HANDLE inheritable = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), console, GetCurrentProcess(), &inheritable, 0, TRUE,
                                DUPLICATE_SAME_ACCESS));
    SetConsoleCursorPosition(console, COORD{0, 3});
    DWORD exit_code = run_gmtool_exe("extract gm_console_ł.sfc", inheritable, inheritable);
    CloseHandle(inheritable);
    RemoveDirectoryW(L"gm_console_\u0142.sfc");
    EXPECT_EQ(exit_code, 1u);
    const std::wstring message =
        L"N\u00E3o \u00E9 um arquivo comum (pasta, FIFO, dispositivo ou socket): [gm_console_\u0142.sfc].";
    // The diagnostic line first, then the message (both on standard error).
    EXPECT_EQ(console_cells(console, 3, 40), L"Erro ao abrir arquivo [gm_console_\u0142.sfc]");
    EXPECT_EQ(console_cells(console, 4, static_cast<DWORD>(message.size())), message);
}

}  // namespace
