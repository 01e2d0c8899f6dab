// The shared message mechanism through which a failing operation hands its
// text to the front end, and base's own texts (files and memory). Each layer
// above keeps its texts in its own src/<layer>/<layer>_texts.h. Texts are
// UTF-8 on every platform; the Windows fronts convert at their edge.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// ---- shared message mechanism ----

extern char error_text[256];   // at most 255 characters, zero-terminated
extern bool error_pending;     // error_text holds a message not shown yet

// Formats the message whole and sets error_pending. error_text gets it too,
// within its 255 bytes: a longer message loses the middle of its longest
// bracketed part (a path), or else of the whole text, marked by "...", so
// that what went wrong stays; no UTF-8 sequence is split. Always returns 1,
// so a failing operation can `return report_failure(...)`.
int report_failure(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Takes the pending message, whole (error_text only when there was no memory
// for the whole one), and clears the flag; an empty text when none is pending.
const char* take_pending_message();

// Clears error_text and error_pending.
void clear_failure();

// Formats like snprintf but never splits a multi-byte UTF-8 sequence when it
// truncates; returns the length written.
size_t format_truncated(char* out, size_t capacity, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
size_t vformat_truncated(char* out, size_t capacity, const char* format, va_list args)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 0)))
#endif
    ;

// ---- inputs and files ----

constexpr const char text_graphic_unreadable[] = "Erro de leitura de [%s].";
constexpr const char text_graphic_write_failed[] = "Erro de escrita de %s.";
constexpr const char text_no_memory[] = "Memória insuficiente.";

// report_failure with the text of a failed whole-file read or write, naming
// path (all but the one for no memory). Returns 1.
enum file_status : int;
int report_file_failure(file_status status, const char* path);

// Diagnostic lines for standard output. They go through one writer so that a
// front end can put them out its own way (gmtool on a Windows console); by
// default they are written to stdout as they are.
// vsnprintf into a text of any length (empty when the format cannot be used).
std::string format_whole(const char* format, va_list args)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 0)))
#endif
    ;

// The same from the arguments themselves: the one formatter of a message's text.
std::string format_text(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

void print_diagnostic(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
using diagnostic_writer = void (*)(const char* text);
void set_diagnostic_writer(diagnostic_writer writer);  // null: stdout again

constexpr const char text_file_not_regular[] = "Não é um arquivo comum (pasta, FIFO, dispositivo ou socket): [%s].";
constexpr const char text_file_too_large[] = "Arquivo grande demais: [%s].";
#if defined(_WIN32)
constexpr const char text_path_too_long[] = "Caminho longo demais (o Windows aceita até 259 caracteres): [%s].";
#else
constexpr const char text_path_too_long[] = "Caminho longo demais: [%s].";
#endif
