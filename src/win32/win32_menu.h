// The Windows side of the main dialog's menu bar and status line: the real
// calls behind menu_platform, the menu built from the logic's layout, the
// status line painted under the controls, long jobs on a worker thread while
// the window keeps painting. The small dialogs are in small_dialogs.h.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <string>

#include "app/dialog_menu.h"
#include "win32/win32_dialog.h"

// The calls that block on the user or leave the program, the wide ones (a
// file named outside the ANSI code page can be chosen only through them).
// Tests point them elsewhere; the program itself never changes them.
struct win32_menu_blocking_calls {
    BOOL(WINAPI* get_open_file_name)(LPOPENFILENAMEW) = GetOpenFileNameW;
    BOOL(WINAPI* get_save_file_name)(LPOPENFILENAMEW) = GetSaveFileNameW;
    HINSTANCE(WINAPI* shell_execute)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) = ShellExecuteW;
};
extern win32_menu_blocking_calls win32_menu_calls;

// menu_platform on the live main dialog.
class win32_menu_platform final : public menu_platform {
public:
    explicit win32_menu_platform(HWND dialog) : dialog_(dialog), base_(dialog) {}
    void enable_control(int id, bool enabled) override { base_.enable_control(id, enabled); }
    void set_control_text(int id, const char* text) override { base_.set_control_text(id, text); }
    void get_control_text(int id, char* text, int capacity) override { base_.get_control_text(id, text, capacity); }
    void message_box(const char* text, const char* caption) override { base_.message_box(text, caption); }
    bool ask_yes_no(const char* text, const char* caption) override { return base_.ask_yes_no(text, caption); }
    bool choose_file(const file_chooser_request& request, char* path, int capacity) override
    {
        return base_.choose_file(request, path, capacity);
    }
    bool set_current_directory(const char* path) override { return base_.set_current_directory(path); }
    bool folder_exists(const char* path) override { return base_.folder_exists(path); }
    void end_dialog(int result) override { base_.end_dialog(result); }
    int run_job(const std::function<int()>& job) override;

    bool control_enabled(int id) override;
    void enable_menu_item(int id, bool enabled) override;
    void check_menu_item(int id, bool checked) override;
    void set_status_text(const char* text) override;
    void icon_box(const char* text, const char* caption, box_icon icon) override;
    void text_box(const char* text, const char* caption) override;
    bool choose_open_path(const file_chooser_request& request, std::string& path) override;
    bool choose_save_path(const save_chooser_request& request, std::string& path) override;
    bool ask_picture_options(picture_dialog_values& values) override;
    bool ask_release_options(release_dialog_values& values) override;
    bool open_document(const char* path) override;

private:
    HWND dialog_;
    win32_platform base_;
};

// At dialog start, after the dialog's own start-up: puts the menu bar on the
// window, makes room for the status line under the controls (the controls
// stay where they are) and fills both.
void menu_window_start(HWND dialog);

// The messages of the main dialog that the menu and the status line take
// (painting, the wait cursor while a job runs). True when handled.
bool menu_window_message(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The status line as last given, and the place it is painted in (client pixels).
const std::string& status_text_shown();
RECT status_area(HWND dialog);

// The open chooser of the menu's jobs (the wide one, through win32_menu_calls):
// an existing file, any path length. False when cancelled.
bool choose_existing_file(HWND owner, const char* title, const char* filter_name, const char* filter_patterns,
                          std::string& path);
