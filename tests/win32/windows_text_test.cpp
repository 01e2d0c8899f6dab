// The Windows edge of the texts: UTF-8 inside, UTF-16 for the wide calls, a
// code page for the ANSI ones; path lengths counted as the wide calls count.
#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "base/windows_text.h"

namespace {

std::string letters(const char* letter, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += letter;
    return text;
}

TEST(WindowsText, Utf8AndUtf16BothWays)
{
    struct row {
        std::string utf8;
        std::wstring utf16;
    } rows[] = {
        {"", L""},
        {"C:\\jogos\\rom.sfc", L"C:\\jogos\\rom.sfc"},
        {"Tradução & Grêndix ł", L"Tradu\u00E7\u00E3o & Gr\u00EAndix \u0142"},
        {"中😀", L"\u4E2D\U0001F600"},  // a pair of surrogates in UTF-16
    };
    for (const row& r : rows) {
        std::wstring wide;
        EXPECT_TRUE(utf16_from_utf8(r.utf8, wide)) << r.utf8;
        EXPECT_EQ(wide, r.utf16) << r.utf8;
        EXPECT_EQ(utf8_from_utf16(r.utf16), r.utf8);
    }
    // Not UTF-8: refused, never guessed at.
    for (const std::string bad : {"Tradu\xE7\xE3o", "\xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
        std::wstring wide = L"left over";
        EXPECT_FALSE(utf16_from_utf8(bad, wide)) << bad;
        EXPECT_TRUE(wide.empty());
    }
}

TEST(WindowsText, CodePagesBothWays)
{
    EXPECT_EQ(code_page_from_utf8("ç€ł中", 1252), "\xE7\x80??");
    EXPECT_EQ(utf8_from_code_page("\xE7\x80\xE3", 1252), "ç€ã");
    EXPECT_EQ(code_page_from_utf8("", 1252), "");
}

TEST(WindowsText, PathLengthIsCountedInUtf16Units)
{
    struct row {
        std::string path;
        bool too_long;
    } rows[] = {
        {std::string(259, 'a'), false},
        {std::string(260, 'a'), true},
        {"C:\\" + letters("ç", 256), false},  // 259 characters, 515 bytes
        {"C:\\" + letters("ç", 257), true},
    };
    for (const row& r : rows)
        EXPECT_EQ(path_too_long(r.path.c_str()), r.too_long) << r.path.size();
}

}  // namespace
