/*
 * Converts between UTF-8, UTF-16 and code pages, with UTF-16 as the middle form for every
 * conversion. Two private helpers do the work, each calling Windows once to measure and once to
 * fill a buffer of that size. The public functions differ in the code page and in how strictly
 * they treat bad input. Only the utf16_from_utf8 pair reports failure; the others give an empty
 * text when the conversion fails.
 */
#include "base/windows_text.h"

#if defined(_WIN32)

#include <climits>
#include <cstring>

#include <windows.h>

namespace {

// The conversion calls count in int; longer texts are not ours to convert.
bool fits_int(size_t length) { return length <= static_cast<size_t>(INT_MAX); }

std::wstring utf16_from(unsigned code_page, DWORD flags, const char* text, size_t length, bool& valid)
{
    valid = true;
    // MultiByteToWideChar fails on a length of zero, so an empty text is answered here as valid.
    // The flag is what tells it from a failure, which also returns an empty string.
    if (length == 0)
        return std::wstring();
    valid = false;
    if (!fits_int(length))
        return std::wstring();
    int size = static_cast<int>(length);
    int wide = MultiByteToWideChar(code_page, flags, text, size, nullptr, 0);
    if (wide <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(wide), L'\0');
    if (MultiByteToWideChar(code_page, flags, text, size, &out[0], wide) != wide)
        return std::wstring();
    valid = true;
    return out;
}

std::string bytes_from(unsigned code_page, const std::wstring& wide)
{
    if (wide.empty() || !fits_int(wide.size()))
        return std::string();
    int size = static_cast<int>(wide.size());
    // Neither flags nor a default character are allowed for UTF-8.
    bool utf8 = code_page == CP_UTF8;
    // Without this flag Windows may put a similar-looking character in place of one the page
    // lacks, and the '?' fallback would not be used.
    DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = utf8 ? nullptr : "?";
    int bytes = WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, fallback, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(code_page, flags, wide.data(), size, &out[0], bytes, fallback, nullptr);
    return out;
}

}  // namespace

bool utf16_from_utf8(const char* text, size_t length, std::wstring& out)
{
    bool valid = false;
    // MB_ERR_INVALID_CHARS makes the call fail on a malformed sequence; with flags 0, as in
    // utf16_for_display, it is replaced instead.
    out = utf16_from(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, valid);
    return valid;
}

bool utf16_from_utf8(const std::string& text, std::wstring& out)
{
    return utf16_from_utf8(text.data(), text.size(), out);
}

std::wstring utf16_for_display(const char* text)
{
    bool valid = false;
    return utf16_from(CP_UTF8, 0, text, std::strlen(text), valid);
}

std::string utf8_from_utf16(const wchar_t* text, size_t length)
{
    return bytes_from(CP_UTF8, std::wstring(text, length));
}

std::string utf8_from_utf16(const std::wstring& text) { return bytes_from(CP_UTF8, text); }

std::string code_page_from_utf8(const char* text, unsigned code_page)
{
    return bytes_from(code_page, utf16_for_display(text));
}

std::string utf8_from_code_page(const char* text, unsigned code_page)
{
    bool valid = false;
    return utf8_from_utf16(utf16_from(code_page, 0, text, std::strlen(text), valid));
}

#endif
