// gmtool's output. Texts are UTF-8 inside. On Linux and macOS they are
// written as they are. On a Windows console they are written as UTF-16 through
// the console, so that they show right whatever its code page; redirected to a
// file or pipe they become Windows-1252 bytes, as the program has always
// written them there (a character outside that code page becomes '?').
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

// Sends the core's diagnostic lines through emit_text on stderr.
void route_diagnostics_to_console();
// Whether the last diagnostic line already said message (its final period
// aside), so that a failure is not printed twice.
bool diagnostic_said(const char* message);

#if defined(_WIN32)
// What a redirected stream receives for text: its Windows-1252 bytes.
std::string redirected_bytes(const char* text);
// True when stream is attached to a console (GetConsoleMode succeeds on its handle).
bool is_console(std::FILE* stream);
#endif
