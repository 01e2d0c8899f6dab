/*
 * Converts text between the program's UTF-8 strings and the forms window calls take, and reads or
 * sets a dialog control's text through the same conversions.
 */
#include "win32/win32_text.h"

#include <cstring>
#include <vector>

#include "base/windows_text.h"

std::string ansi_text(const char* text) { return code_page_from_utf8(text, CP_ACP); }

std::wstring display_utf16(const std::string& text) { return utf16_for_display(text.c_str()); }

std::wstring path_utf16(const char* text)
{
    std::wstring out;
    utf16_from_utf8(text, std::strlen(text), out);
    return out;
}

std::string utf8_text(const std::wstring& text) { return utf8_from_utf16(text); }

std::string with_crlf(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        // A line feed that already follows a CR gets no second one: "a\nb\r\n" becomes
        // "a\r\nb\r\n". Testing p == text first keeps p[-1] inside the string.
        if (*p == '\n' && (p == text || p[-1] != '\r'))
            out += '\r';
        out += *p;
    }
    return out;
}

std::string window_text(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthW(control);
    // The reported length leaves out the terminator, hence the extra element; an empty control
    // still gets a valid buffer of one.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(control, buffer.data(), length + 1);
    return utf8_text(buffer.data());
}

void set_text(HWND dialog, int id, const std::string& text) { SetDlgItemTextW(dialog, id, display_utf16(text).c_str()); }
