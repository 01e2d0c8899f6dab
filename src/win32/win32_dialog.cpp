/*
 * Runs the main dialog and carries out the platform calls its logic asks for. program_main starts
 * the modal dialog, and main_dialog_procedure hands its messages to the dialog logic, the menu
 * logic or the menu window. The logic works in UTF-8, so text is converted on its way to and from
 * the controls, boxes and choosers. The platform object holds no state worth keeping between
 * messages; what must last, such as session, lives outside it.
 */
#include "win32/win32_dialog.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/dialog.h"
#include "app/dialog_menu.h"
#include "app/globals.h"
#include "base/messages.h"
#include "base/windows_text.h"
#include "win32/resource.h"
#include "win32/win32_menu.h"
#include "win32/win32_text.h"

static_assert(IDD_MAIN_DIALOG == dialog_resource_id && IDC_COMPRESS == control_compress &&
                  IDC_SELECT_ROM == control_select_rom && IDC_EXTRACT == control_extract &&
                  IDC_POSITION == control_position && IDC_MAX_SIZE == control_max_size,
              "the resource script and the dialog logic must use the same ids");

win32_blocking_calls win32_calls;

namespace {

// Copies text into out (capacity bytes), cut where a UTF-8 sequence begins.
void copy_utf8(const std::string& text, char* out, int capacity)
{
    // The capacity must be at least 1, as one byte is kept for the closing zero.
    size_t length = text.size();
    size_t room = static_cast<size_t>(capacity) - 1;
    if (length > room) {
        length = room;
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to a first byte.
        // For "aé" (61 C3 A9) and capacity 3, room is 2; text[2] is A9, so length drops to 1,
        // where C3 begins a character, and "a" is copied.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace

void win32_platform::enable_control(int id, bool enabled)
{
    EnableWindow(GetDlgItem(dialog_, id), enabled ? TRUE : FALSE);
}

void win32_platform::set_control_text(int id, const char* text)
{
    SetWindowTextA(GetDlgItem(dialog_, id), ansi_text(text).c_str());
}

void win32_platform::get_control_text(int id, char* text, int capacity)
{
    // Emptied first, so that a missing control reads as an empty text.
    text[0] = '\0';
    HWND control = GetDlgItem(dialog_, id);
    if (!control)
        return;
    std::vector<char> typed(static_cast<size_t>(capacity), '\0');
    GetWindowTextA(control, typed.data(), capacity);
    // UTF-8 can need more bytes than the code page did, so a text that fitted typed may still be
    // cut here.
    copy_utf8(utf8_from_code_page(typed.data(), CP_ACP), text, capacity);
}

void win32_platform::message_box(const char* text, const char* caption)
{
    win32_calls.message_box(dialog_, ansi_text(text).c_str(), ansi_text(caption).c_str(), MB_OK);
}

bool win32_platform::ask_yes_no(const char* text, const char* caption)
{
    // No is the default button, so a hasty Enter does not agree.
    return win32_calls.message_box(dialog_, ansi_text(text).c_str(), ansi_text(caption).c_str(),
                                   MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

bool win32_platform::choose_file(const file_chooser_request& request, char* path, int capacity)
{
    // One filter: its description and its patterns, each ending in a zero, then one more zero.
    std::wstring filter = path_utf16(request.filter_name);
    filter += L'\0';
    filter += path_utf16(request.filter_patterns);
    filter += L'\0';
    std::wstring title = path_utf16(request.title);

    path[0] = '\0';
    constexpr DWORD chooser_characters = 256;
    wchar_t chosen[chooser_characters] = {};
    OPENFILENAMEW chooser = {};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = dialog_;
    chooser.lpstrFilter = filter.c_str();  // the string's own zero is the last one
    chooser.lpstrFile = chosen;
    chooser.nMaxFile = chooser_characters;
    chooser.lpstrTitle = title.c_str();
    chooser.Flags = request.file_must_exist ? OFN_FILEMUSTEXIST : 0;
    if (win32_calls.get_open_file_name(&chooser) == FALSE)
        return false;
    std::string utf8 = utf8_from_utf16(chosen, wcsnlen(chosen, chooser_characters));
    // A name cut short would be another file: one that does not fit is not taken.
    if (utf8.empty() || utf8.size() >= static_cast<size_t>(capacity))
        return false;
    std::memcpy(path, utf8.c_str(), utf8.size() + 1);
    return true;
}

bool win32_platform::set_current_directory(const char* path)
{
    std::wstring folder = path_utf16(path);
    return !folder.empty() && SetCurrentDirectoryW(folder.c_str()) != FALSE;
}

bool win32_platform::folder_exists(const char* path)
{
    std::wstring folder = path_utf16(path);
    if (folder.empty())
        return false;
    // The failure value has every bit set, the directory bit too, so it must be ruled out before
    // that bit is tested.
    DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void win32_platform::end_dialog(int result) { EndDialog(dialog_, result); }

INT_PTR CALLBACK main_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Made anew for each message, which costs little: it holds just the window handle.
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
        // The menu sees an id only if dialog_command did not take it. After a handled command the
        // menu is brought up to date.
        bool handled = dialog_command(ui, LOWORD(wparam)) || menu_command(ui, LOWORD(wparam));
        if (handled)
            menu_refresh(ui);
        return handled ? TRUE : FALSE;
    }
    case WM_CLOSE:
        if (!session.busy)
            dialog_close(ui);
        // Reported as handled even during a job, so the dialog manager does not act on the close
        // itself.
        return TRUE;
    default:
        return menu_window_message(dialog, message, wparam, lparam) ? TRUE : FALSE;
    }
}

std::string current_directory()
{
    // The answer tells the size needed when the buffer is too small, and the
    // directory may change in between, so ask until it fits.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        // On success the length leaves out the closing zero, on a short buffer it counts it. A
        // directory of 300 characters first gives 301; the buffer grows to 301, and the next call
        // gives 300, which is below the size.
        DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return utf8_from_utf16(buffer.data(), length);
        buffer.resize(length);
    }
}

namespace {

void diagnostic_as_windows_1252(const char* text)
{
    // fputs takes the text as it is: a percent sign is not read as a format.
    std::fputs(code_page_from_utf8(text, windows_1252).c_str(), stdout);
}

}  // namespace

void route_diagnostics_as_windows_1252() { set_diagnostic_writer(diagnostic_as_windows_1252); }

int program_main(HINSTANCE instance)
{
    // Recorded before the dialog runs, since set_current_directory can move the process to another
    // folder.
    working_folder = current_directory();
    route_diagnostics_as_windows_1252();
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_MAIN_DIALOG), nullptr,
                                     main_dialog_procedure, 0);
    reset(snes_rom);
    return static_cast<int>(result);
}
