// Texts between the UTF-8 inside and the window calls: the wide calls take
// UTF-16, the ANSI ones (the dialog's boxes and controls) the ANSI code page.
#pragma once

#include <windows.h>

#include <string>

// For the ANSI calls: a character the code page lacks shows as '?'.
std::string ansi_text(const char* text);
// For showing: an invalid UTF-8 sequence shows as U+FFFD.
std::wstring display_utf16(const std::string& text);
// For a path or a chooser's texts: empty when text is not valid UTF-8, so a
// path that cannot be named is never guessed at.
std::wstring path_utf16(const char* text);
// What a wide call gave, as UTF-8.
std::string utf8_text(const std::wstring& text);

// Line feeds as the edit controls and DrawText want them: CR LF.
std::string with_crlf(const char* text);

// The text of the control id of dialog, and a new one for it.
std::string window_text(HWND dialog, int id);
void set_text(HWND dialog, int id, const std::string& text);
