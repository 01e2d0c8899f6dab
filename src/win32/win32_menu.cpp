/*
 * Gives the main dialog its menu bar and status line, and serves the menu logic with choosers,
 * small dialogs and background jobs. menu_window_start must run once the dialog exists: it builds
 * the bar, enlarges the window and then lets menu_start fill in the state. Later the menu logic
 * calls win32_menu_platform, and painting and cursor messages come in through menu_window_message.
 * The status text is kept at file level, because platform objects are made per message and
 * painting happens apart from them. Jobs run on a worker thread while run_job pumps messages on
 * the window's own thread.
 */
#include "win32/win32_menu.h"

#include <new>
#include <vector>

#include "app/app_texts.h"
#include "app/dialog.h"
#include "base/messages.h"
#include "win32/resource.h"
#include "win32/small_dialogs.h"
#include "win32/win32_text.h"

win32_menu_blocking_calls win32_menu_calls;

namespace {

// The status line's room under the controls, in dialog units: the dialog is
// 86 units high; five lines of the dialog's font below a separating line.
constexpr int dialog_width_units = 189;
// Together with the status line the client area is 86 + 46 = 132 units high.
constexpr int dialog_height_units = 86;
constexpr int status_height_units = 46;
constexpr int status_margin_units = 6;

// Holds UTF-8 with '\n' line breaks; the conversion for display is done at each painting.
std::string status_text;

// A path chooser's buffer: far more than an ANSI path can hold.
constexpr DWORD chooser_buffer_size = 4096;

std::wstring chooser_filter(const char* name, const char* patterns)
{
    // The result reads name, zero, patterns, zero. A plain string literal could not be used, as
    // the zeros lie inside the string.
    std::wstring filter = display_utf16(name);
    filter += L'\0';
    filter += display_utf16(patterns);
    filter += L'\0';
    return filter;  // the string's own zero is the last one
}

bool is_user_input(UINT message)
{
    // Keyboard, client-area mouse and frame mouse messages. WM_COMMAND is not among them:
    // main_dialog_procedure turns that away while session.busy is set.
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// Lives on run_job's stack and reaches the worker by pointer, so run_job may not return before the
// thread has ended.
struct job_context {
    const std::function<int()>* job;
    int result = 1;
};

DWORD WINAPI job_thread(LPVOID parameter)
{
    auto* context = static_cast<job_context*>(parameter);
    // An exception must not leave a thread function, as that would end the program. Running out of
    // memory becomes a failure result here; a job has to deal with its other exceptions itself.
    try {
        context->result = (*context->job)();
    } catch (const std::bad_alloc&) {
        context->result = report_failure("%s", text_no_memory);
    }
    return 0;
}

}  // namespace

bool choose_existing_file(HWND owner, const char* title, const char* filter_name, const char* filter_patterns,
                          std::string& path)
{
    // The zeros also mean that the chooser opens with no name proposed.
    std::vector<wchar_t> buffer(chooser_buffer_size, L'\0');
    std::wstring filter = chooser_filter(filter_name, filter_patterns);
    std::wstring caption = display_utf16(title);
    OPENFILENAMEW chooser = {};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpstrFilter = filter.c_str();
    chooser.lpstrFile = buffer.data();
    chooser.nMaxFile = chooser_buffer_size;
    chooser.lpstrTitle = caption.c_str();
    chooser.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // On a cancel or a failure path keeps its former value.
    if (win32_menu_calls.get_open_file_name(&chooser) == FALSE)
        return false;
    path = utf8_text(buffer.data());
    return true;
}

// ---- the platform ----

int win32_menu_platform::run_job(const std::function<int()>& job)
{
    job_context context{&job};
    HANDLE thread = CreateThread(nullptr, 0, job_thread, &context, 0, nullptr);
    if (thread == nullptr)
        return job();  // no thread to be had: the job runs here, the window waits
    HCURSOR before = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    // The window keeps painting; keys, clicks and commands are dropped until
    // the job ends. What waits in the queue is taken first, so a quick job
    // meets it too.
    bool quit = false;
    WPARAM quit_code = 0;
    for (;;) {
        MSG message;
        // The null window takes in the messages of every window of this thread, and the thread's
        // own, such as WM_QUIT.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The message is already off the queue, so it is remembered and posted again after
                // the job; otherwise the program would miss its order to quit.
                quit = true;
                quit_code = message.wParam;
                continue;
            }
            if (is_user_input(message.message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // The result one past WAIT_OBJECT_0 means that messages wait, and the loop goes round
        // again; WAIT_OBJECT_0 itself means the thread has ended. MWMO_INPUTAVAILABLE counts
        // messages that were already seen but not removed, so the wait does not sleep over them.
        if (MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0 + 1)
            break;
    }
    // Returns at once after a normal end. If the wait above failed instead, this still holds
    // run_job back until the worker is done with context.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (quit)
        PostQuitMessage(static_cast<int>(quit_code));
    SetCursor(before);
    return context.result;
}

bool win32_menu_platform::control_enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog_, id)) != FALSE; }

void win32_menu_platform::enable_menu_item(int id, bool enabled)
{
    // MF_BYCOMMAND finds the item by its id in whichever popup holds it, so the caller needs no
    // positions.
    EnableMenuItem(GetMenu(dialog_), static_cast<UINT>(id), static_cast<UINT>(MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)));
}

void win32_menu_platform::check_menu_item(int id, bool checked)
{
    CheckMenuItem(GetMenu(dialog_), static_cast<UINT>(id), static_cast<UINT>(MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)));
}

void win32_menu_platform::set_status_text(const char* text)
{
    // An unchanged text causes no repainting, which spares the window flicker when the menu is
    // refreshed after each command.
    if (status_text == text)
        return;
    status_text = text;
    RECT area = status_area(dialog_);
    // The background is erased too, since the text is drawn transparently and the old one would
    // show through.
    InvalidateRect(dialog_, &area, TRUE);
}

void win32_menu_platform::icon_box(const char* text, const char* caption, box_icon icon)
{
    win32_calls.message_box(dialog_, ansi_text(text).c_str(), ansi_text(caption).c_str(), static_cast<UINT>(MB_OK | (icon == box_icon_error ? MB_ICONERROR : MB_ICONINFORMATION)));
}

void win32_menu_platform::text_box(const char* text, const char* caption)
{
    // A local is enough, as DialogBoxParamA returns only after the dialog has closed.
    text_box_content content{text, caption};
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TEXT_BOX), dialog_, text_box_procedure,
                    reinterpret_cast<LPARAM>(&content));
}

bool win32_menu_platform::choose_open_path(const file_chooser_request& request, std::string& path)
{
    return choose_existing_file(dialog_, request.title, request.filter_name, request.filter_patterns, path);
}

bool win32_menu_platform::choose_save_path(const save_chooser_request& request, std::string& path)
{
    std::vector<wchar_t> buffer(chooser_buffer_size, L'\0');
    // At most 4095 characters are copied, so the last element stays zero and ends the name. The
    // copy adds no zero of its own.
    display_utf16(request.proposed_name).copy(buffer.data(), buffer.size() - 1);
    std::wstring filter = chooser_filter(request.filter_name, request.filter_patterns);
    std::wstring title = display_utf16(request.title), folder = display_utf16(request.initial_folder);
    std::wstring extension = display_utf16(request.default_extension);
    OPENFILENAMEW chooser = {};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = dialog_;
    chooser.lpstrFilter = filter.c_str();
    chooser.lpstrFile = buffer.data();
    chooser.nMaxFile = chooser_buffer_size;
    chooser.lpstrTitle = title.c_str();
    // With no folder given, a null pointer leaves the choice of the starting folder to Windows.
    chooser.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    chooser.lpstrDefExt = extension.c_str();
    chooser.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (win32_menu_calls.get_save_file_name(&chooser) == FALSE)
        return false;
    path = utf8_text(buffer.data());
    return true;
}

bool win32_menu_platform::ask_picture_options(picture_dialog_values& values)
{
    // The dialog edits a copy. Anything but IDOK, including the -1 of a dialog that could not be
    // opened, leaves the caller's values alone.
    picture_dialog_values edited = values;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PICTURE_OPTIONS), dialog_,
                                     picture_options_procedure, reinterpret_cast<LPARAM>(&edited));
    if (result != IDOK)
        return false;
    values = edited;
    return true;
}

bool win32_menu_platform::ask_release_options(release_dialog_values& values)
{
    // As with the picture options, the caller's values are replaced only after IDOK.
    release_dialog_values edited = values;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_RELEASE_OPTIONS), dialog_,
                                     release_options_procedure, reinterpret_cast<LPARAM>(&edited));
    if (result != IDOK)
        return false;
    values = edited;
    return true;
}

bool win32_menu_platform::open_document(const char* path)
{
    std::wstring file = display_utf16(path);
    HINSTANCE result = win32_menu_calls.shell_execute(dialog_, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;  // the call's own rule for success
}

// ---- the main dialog's window ----

const std::string& status_text_shown() { return status_text; }

RECT status_area(HWND dialog)
{
    // In dialog units this is 6 to 183 across and 86 to 132 down. MapDialogRect turns it into
    // pixels by the dialog's font, so the area follows the font's size.
    RECT area = {status_margin_units, dialog_height_units, dialog_width_units - status_margin_units,
                 dialog_height_units + status_height_units};
    MapDialogRect(dialog, &area);
    return area;
}

void menu_window_start(HWND dialog)
{
    HMENU bar = CreateMenu();
    menu_bar_layout layout = dialog_menu_bar();
    for (int p = 0; p < layout.count; ++p) {
        HMENU popup = CreatePopupMenu();
        const menu_popup_layout& entry = layout.popups[p];
        for (int i = 0; i < entry.count; ++i) {
            // An id of 0 in the layout stands for a separating line.
            if (entry.items[i].id == 0)
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(entry.items[i].id), display_utf16(entry.items[i].text).c_str());
        }
        // The bar takes over the popup, and SetMenu below ties the bar to the window, so both are
        // destroyed along with it.
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), display_utf16(entry.text).c_str());
    }
    SetMenu(dialog, bar);

    // The window grows by the menu bar and the status line; the controls keep
    // their places in the client area. Centred again on the work area.
    RECT size = {0, 0, dialog_width_units, dialog_height_units + status_height_units};
    MapDialogRect(dialog, &size);
    DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    DWORD extended = static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE));
    // Turns the client size into the window size, with TRUE adding a single row of menu. More rows
    // are not counted, hence the second look at the client area below.
    AdjustWindowRectEx(&size, style, TRUE, extended);
    int width = size.right - size.left, height = size.bottom - size.top;
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Half of the free space goes on each side: on a work area 1920 pixels wide, a window of 400
    // starts 760 from its left edge.
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The menu may wrap to a second row on a narrow window: then the client
    // area falls short, and the window grows by what is missing.
    RECT client = {};
    GetClientRect(dialog, &client);
    // Mapped afresh, because size now holds the whole window with its frame.
    RECT wanted = {0, 0, dialog_width_units, dialog_height_units + status_height_units};
    MapDialogRect(dialog, &wanted);
    // If 264 pixels are wanted and the client area has 244, the window becomes 20 higher.
    // SWP_NOMOVE keeps its place, so the zeros for the position are ignored.
    if (client.bottom < wanted.bottom)
        SetWindowPos(dialog, nullptr, 0, 0, width, height + wanted.bottom - client.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    DrawMenuBar(dialog);

    // Cleared before menu_start, so a text left from an earlier dialog cannot make set_status_text
    // skip the first one.
    status_text.clear();
    win32_menu_platform ui(dialog);
    menu_start(ui);
}

bool menu_window_message(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also marks the area as painted; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(dialog, &paint);
        RECT area = status_area(dialog);
        // The margins are equal, so right plus left gives the full width: 183 + 6 = 189 units. The
        // line thus runs from edge to edge while the text keeps its margins.
        RECT line = {0, area.top, area.right + area.left, area.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        RECT text = area;
        // Three dialog units of space under the line, scaled to pixels: an area 92 pixels high
        // gives 92 * 3 / 46 = 6.
        text.top += MulDiv(area.bottom - area.top, 3, status_height_units);
        HGDIOBJ font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        // Converted to UTF-16 first, so that the length given to DrawTextW counts wide characters
        // and not UTF-8 bytes.
        std::wstring shown = display_utf16(with_crlf(status_text.c_str()));
        // DT_NOPREFIX shows an ampersand as itself, which matters for file names. DT_EDITCONTROL
        // leaves out a last line that would be only partly visible.
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
                  DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS);
        // The former font goes back before EndPaint. The dialog's font is only borrowed and must
        // not be deleted here.
        SelectObject(dc, font);
        EndPaint(dialog, &paint);
        return true;
    }
    case WM_SETCURSOR:
        // With no job running, Windows chooses the cursor as usual.
        if (!session.busy)
            return false;
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
        // A dialog procedure passes this message's result through DWLP_MSGRESULT. TRUE stops
        // further handling, which would put the arrow back over the wait cursor.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
        return true;
    default:
        return false;
    }
}

