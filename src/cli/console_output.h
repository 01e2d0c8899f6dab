// gmtool's output. Texts are the program's own bytes (UTF-8 on Linux and
// macOS, Windows-1252 on Windows); on a Windows console they are written as
// UTF-16 through the console, so that they show right whatever its code page.
// Redirected output keeps the bytes as they are.
#pragma once

#include <cstdio>
#include <string>

// Writes text to stream (stdout or stderr) as described above.
void emit_text(std::FILE* stream, const char* text);

// printf into stream through emit_text.
void print_text(std::FILE* stream, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Sends the core's diagnostic lines through emit_text on stdout.
void route_diagnostics_to_console();

#if defined(_WIN32)
// Windows-1252 bytes as UTF-16 (every byte is one character in that code page).
std::wstring utf16_from_cp1252(const char* text, size_t length);
// True when stream is attached to a console (GetConsoleMode succeeds on its handle).
bool is_console(std::FILE* stream);
#endif
