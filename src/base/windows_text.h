// The Windows edge of the program's texts. Inside, every text and path is
// UTF-8 on every platform; the wide (…W) calls of Windows take UTF-16, and the
// ANSI calls and byte streams that stay take a code page. These convert at
// that edge and nowhere else.
#pragma once

#if defined(_WIN32)

#include <cstddef>
#include <string>

// Windows-1252, the code page of the dialog's diagnostic lines.
constexpr unsigned windows_1252 = 1252;

// UTF-8 to UTF-16. False (out empty) when text is not valid UTF-8: such a
// text names no file, so a path that fails here is refused, never guessed at.
bool utf16_from_utf8(const char* text, size_t length, std::wstring& out);
bool utf16_from_utf8(const std::string& text, std::wstring& out);
// For display: an invalid sequence shows as U+FFFD instead of failing.
std::wstring utf16_for_display(const char* text);

// UTF-16 (what the wide calls give) to UTF-8.
std::string utf8_from_utf16(const wchar_t* text, size_t length);
std::string utf8_from_utf16(const std::wstring& text);

// UTF-8 to the bytes of a code page (CP_ACP is 0): a character the page lacks
// becomes '?', never a look-alike.
std::string code_page_from_utf8(const char* text, unsigned code_page);
// The bytes of a code page to UTF-8.
std::string utf8_from_code_page(const char* text, unsigned code_page);

#endif
