/*
 * Sends program text to the standard streams, choosing the encoding by what is attached to them.
 * print_text formats and hands over to emit_text, and so does the diagnostic writer, which also
 * keeps the last line for diagnostic_said to compare.
 */
#include "cli/console_output.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "base/messages.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "base/windows_text.h"
#endif

#if defined(_WIN32)

namespace {

HANDLE handle_of(std::FILE* stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

std::string redirected_bytes(const char* text) { return code_page_from_utf8(text, windows_1252); }

bool is_console(std::FILE* stream)
{
    HANDLE handle = handle_of(stream);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe, which is how a redirected stream is told apart.
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

void emit_text(std::FILE* stream, const char* text)
{
    if (!is_console(stream)) {
        std::fputs(redirected_bytes(text).c_str(), stream);
        return;
    }
    // What went through the C library before must show first.
    std::fflush(stream);
    std::wstring wide = utf16_for_display(text);
    HANDLE handle = handle_of(stream);
    size_t done = 0;
    while (done < wide.size()) {
        DWORD put = 0;
        DWORD chunk = static_cast<DWORD>(wide.size() - done < 8192 ? wide.size() - done : 8192);
        // A call may accept fewer units than offered, so done advances by put. Stopping at zero
        // prevents an endless loop.
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &put, nullptr) || put == 0)
            break;
        done += put;
    }
}

#else

void emit_text(std::FILE* stream, const char* text) { std::fputs(text, stream); }

#endif

void print_text(std::FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = format_whole(format, args);
    va_end(args);
    emit_text(stream, text.c_str());
}

namespace {

std::string last_diagnostic;

// The core's diagnostic lines are reasons, not results: standard error.
void diagnostic_to_stderr(const char* text)
{
    emit_text(stderr, text);
    last_diagnostic = text;
}

}  // namespace

bool diagnostic_said(const char* message)
{
    std::string line = message;
    if (!line.empty() && line.back() == '.')
        line.pop_back();
    // "Disk full." matches the stored line "Disk full" plus newline. An empty message never
    // matches.
    return !line.empty() && last_diagnostic == line + "\n";
}

void route_diagnostics_to_console() { set_diagnostic_writer(diagnostic_to_stderr); }
