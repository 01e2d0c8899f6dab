// The Windows front end of the main dialog: the real platform calls behind
// dialog_platform, the dialog procedure, and the program's body.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "app/dialog_platform.h"

// The two calls that block on the user. Tests point them elsewhere; the
// program itself never changes them. The chooser is the wide one: a file
// whose name lies outside the ANSI code page can be chosen only through it.
struct win32_blocking_calls {
    BOOL(WINAPI* get_open_file_name)(LPOPENFILENAMEW) = GetOpenFileNameW;
    int(WINAPI* message_box)(HWND, LPCSTR, LPCSTR, UINT) = MessageBoxA;
};
extern win32_blocking_calls win32_calls;

// dialog_platform on a live dialog window.
class win32_platform final : public dialog_platform {
public:
    explicit win32_platform(HWND dialog) : dialog_(dialog) {}
    void enable_control(int id, bool enabled) override;
    void set_control_text(int id, const char* text) override;
    void get_control_text(int id, char* text, int capacity) override;
    void message_box(const char* text, const char* caption) override;
    bool ask_yes_no(const char* text, const char* caption) override;
    bool choose_file(const file_chooser_request& request, char* path, int capacity) override;
    bool set_current_directory(const char* path) override;
    bool folder_exists(const char* path) override;
    void end_dialog(int result) override;

private:
    HWND dialog_;
};

// Dialog resource 101's procedure: start-up, the three commands, close.
INT_PTR CALLBACK main_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The process's current directory (UTF-8), whole, however long; empty if it cannot be read.
std::string current_directory();

// Writes the core's diagnostic lines to standard output as Windows-1252 bytes.
void route_diagnostics_as_windows_1252();

// Records the working folder, routes the diagnostics as above, runs dialog 101
// modally with no owner, frees snes_rom, and returns the dialog's result (0 after a close, -1 if it could not run).
int program_main(HINSTANCE instance);
