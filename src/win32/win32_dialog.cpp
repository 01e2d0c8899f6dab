#include "win32/win32_dialog.h"

#include <vector>

#include "app/dialog.h"
#include "app/dialog_menu.h"
#include "app/globals.h"
#include "win32/resource.h"
#include "win32/win32_menu.h"

static_assert(IDD_MAIN_DIALOG == dialog_resource_id && IDC_COMPRESS == control_compress &&
                  IDC_SELECT_ROM == control_select_rom && IDC_EXTRACT == control_extract &&
                  IDC_POSITION == control_position && IDC_MAX_SIZE == control_max_size,
              "the resource script and the dialog logic must use the same ids");

win32_blocking_calls win32_calls;

void win32_platform::enable_control(int id, bool enabled)
{
    EnableWindow(GetDlgItem(dialog_, id), enabled ? TRUE : FALSE);
}

void win32_platform::set_control_text(int id, const char* text)
{
    SetWindowTextA(GetDlgItem(dialog_, id), text);
}

void win32_platform::get_control_text(int id, char* text, int capacity)
{
    text[0] = '\0';
    HWND control = GetDlgItem(dialog_, id);
    if (control)
        GetWindowTextA(control, text, capacity);
}

void win32_platform::message_box(const char* text, const char* caption)
{
    win32_calls.message_box(dialog_, text, caption, MB_OK);
}

bool win32_platform::choose_file(const file_chooser_request& request, char* path, int capacity)
{
    // One filter: its description and its patterns, each ending in a zero, then one more zero.
    std::string filter = request.filter_name;
    filter += '\0';
    filter += request.filter_patterns;
    filter += '\0';

    path[0] = '\0';
    OPENFILENAMEA chooser = {};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = dialog_;
    chooser.lpstrFilter = filter.c_str();  // the string's own zero is the last one
    chooser.lpstrFile = path;
    chooser.nMaxFile = static_cast<DWORD>(capacity);
    chooser.lpstrTitle = request.title;
    chooser.Flags = request.file_must_exist ? OFN_FILEMUSTEXIST : 0;
    return win32_calls.get_open_file_name(&chooser) != FALSE;
}

bool win32_platform::set_current_directory(const char* path)
{
    return SetCurrentDirectoryA(path) != FALSE;
}

bool win32_platform::folder_exists(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void win32_platform::end_dialog(int result) { EndDialog(dialog_, result); }

INT_PTR CALLBACK main_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    win32_menu_platform ui(dialog);
    switch (message) {
    case WM_INITDIALOG:
        dialog_start(ui);
        menu_window_start(dialog);
        return TRUE;  // the platform puts the focus on the first tab stop
    case WM_COMMAND: {
        // While a job runs the window only paints: no command starts another.
        if (session.busy)
            return TRUE;
        bool handled = dialog_command(ui, LOWORD(wparam)) || menu_command(ui, LOWORD(wparam));
        if (handled)
            menu_refresh(ui);
        return handled ? TRUE : FALSE;
    }
    case WM_CLOSE:
        if (!session.busy)
            dialog_close(ui);
        return TRUE;
    default:
        return menu_window_message(dialog, message, wparam, lparam) ? TRUE : FALSE;
    }
}

std::string current_directory()
{
    // The answer tells the size needed when the buffer is too small, and the
    // directory may change in between, so ask until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(length);
    }
}

int program_main(HINSTANCE instance)
{
    working_folder = current_directory();
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MAIN_DIALOG), nullptr,
                                     main_dialog_procedure, 0);
    reset(snes_rom);
    return static_cast<int>(result);
}
