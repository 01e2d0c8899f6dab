// data.xml is UTF-8. Older dialogs wrote the ROM path in Windows-1252 into it
// (under a declaration that says utf-8); such a path is read as Windows-1252,
// so those projects keep working.
#pragma once

#include <string>

// True when text is well-formed UTF-8: no stray continuation byte, no
// truncated or overlong sequence, no surrogate, nothing past U+10FFFF.
bool is_utf8(const std::string& text);

// The Windows-1252 bytes of text as UTF-8. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) become the control characters of the same
// number, as Windows itself converts them.
std::string utf8_from_windows_1252(const std::string& text);

// A path read from data.xml: itself when it is UTF-8, otherwise its
// Windows-1252 reading.
std::string project_path_text(const std::string& text);
