#include "win32/win32_menu.h"

#include <new>
#include <vector>

#include "app/app_texts.h"
#include "app/dialog.h"
#include "base/messages.h"
#include "base/windows_text.h"
#include "win32/resource.h"

win32_menu_blocking_calls win32_menu_calls;

namespace {

// The status line's room under the controls, in dialog units: the dialog is
// 86 units high; five lines of the dialog's font below a separating line.
constexpr int dialog_width_units = 189;
constexpr int dialog_height_units = 86;
constexpr int status_height_units = 46;
constexpr int status_margin_units = 6;

std::string status_text;

// Texts inside are UTF-8; the window calls here are the wide ones, and a
// message box takes the ANSI code page (base/windows_text.h converts).
std::wstring wide(const std::string& text) { return utf16_for_display(text.c_str()); }

std::string narrow(const std::wstring& text) { return utf8_from_utf16(text); }

std::string ansi(const char* text) { return code_page_from_utf8(text, CP_ACP); }

// A path chooser's buffer: far more than an ANSI path can hold.
constexpr DWORD chooser_buffer_size = 4096;

std::wstring chooser_filter(const char* name, const char* patterns)
{
    std::wstring filter = wide(name);
    filter += L'\0';
    filter += wide(patterns);
    filter += L'\0';
    return filter;  // the string's own zero is the last one
}

bool is_user_input(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

struct job_context {
    const std::function<int()>* job;
    int result = 1;
};

DWORD WINAPI job_thread(LPVOID parameter)
{
    auto* context = static_cast<job_context*>(parameter);
    try {
        context->result = (*context->job)();
    } catch (const std::bad_alloc&) {
        context->result = report_failure("%s", text_no_memory);
    }
    return 0;
}

std::string window_text(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    int length = GetWindowTextLengthW(control);
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(control, buffer.data(), length + 1);
    return narrow(buffer.data());
}

void set_text(HWND dialog, int id, const std::string& text) { SetDlgItemTextW(dialog, id, wide(text).c_str()); }

std::string with_crlf(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r'))
            out += '\r';
        out += *p;
    }
    return out;
}

// The fields take input only when they are every graphic's form, and a
// palette's field only for its own source.
void show_palette_fields(HWND dialog)
{
    const bool fields = IsDlgButtonChecked(dialog, IDC_PIC_OWN) != BST_CHECKED;
    for (int id : {IDC_PIC_DEPTH_LABEL, IDC_PIC_DEPTH, IDC_PIC_WIDTH_LABEL, IDC_PIC_WIDTH, IDC_PIC_PALETTE_GROUP,
                   IDC_PIC_GREY, IDC_PIC_FROM_FILE, IDC_PIC_FROM_ROM, IDC_PIC_ROW_LABEL, IDC_PIC_ROW})
        EnableWindow(GetDlgItem(dialog, id), fields);
    const bool from_file = fields && IsDlgButtonChecked(dialog, IDC_PIC_FROM_FILE) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, IDC_PIC_FILE), from_file);
    EnableWindow(GetDlgItem(dialog, IDC_PIC_BROWSE), from_file);
    EnableWindow(GetDlgItem(dialog, IDC_PIC_ADDRESS),
                 fields && IsDlgButtonChecked(dialog, IDC_PIC_FROM_ROM) == BST_CHECKED);
}

bool choose_existing_file(HWND owner, const char* title, const char* filter_name, const char* filter_patterns,
                          std::string& path)
{
    std::vector<wchar_t> buffer(chooser_buffer_size, L'\0');
    std::wstring filter = chooser_filter(filter_name, filter_patterns);
    std::wstring caption = wide(title);
    OPENFILENAMEW chooser = {};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = owner;
    chooser.lpstrFilter = filter.c_str();
    chooser.lpstrFile = buffer.data();
    chooser.nMaxFile = chooser_buffer_size;
    chooser.lpstrTitle = caption.c_str();
    chooser.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (win32_menu_calls.get_open_file_name(&chooser) == FALSE)
        return false;
    path = narrow(buffer.data());
    return true;
}

void browse_palette(HWND dialog)
{
    std::string path;
    if (choose_existing_file(dialog, text_palette_chooser_title, text_palette_chooser_filter_name,
                             text_palette_chooser_filter_patterns, path))
        set_text(dialog, IDC_PIC_FILE, path);
}

}  // namespace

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
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quit_code = message.wParam;
                continue;
            }
            if (is_user_input(message.message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0 + 1)
            break;
    }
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
    EnableMenuItem(GetMenu(dialog_), static_cast<UINT>(id), static_cast<UINT>(MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED)));
}

void win32_menu_platform::check_menu_item(int id, bool checked)
{
    CheckMenuItem(GetMenu(dialog_), static_cast<UINT>(id), static_cast<UINT>(MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED)));
}

void win32_menu_platform::set_status_text(const char* text)
{
    if (status_text == text)
        return;
    status_text = text;
    RECT area = status_area(dialog_);
    InvalidateRect(dialog_, &area, TRUE);
}

void win32_menu_platform::icon_box(const char* text, const char* caption, box_icon icon)
{
    win32_calls.message_box(dialog_, ansi(text).c_str(), ansi(caption).c_str(), static_cast<UINT>(MB_OK | (icon == box_icon_error ? MB_ICONERROR : MB_ICONINFORMATION)));
}

void win32_menu_platform::text_box(const char* text, const char* caption)
{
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
    wide(request.proposed_name).copy(buffer.data(), buffer.size() - 1);
    std::wstring filter = chooser_filter(request.filter_name, request.filter_patterns);
    std::wstring title = wide(request.title), folder = wide(request.initial_folder);
    std::wstring extension = wide(request.default_extension);
    OPENFILENAMEW chooser = {};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = dialog_;
    chooser.lpstrFilter = filter.c_str();
    chooser.lpstrFile = buffer.data();
    chooser.nMaxFile = chooser_buffer_size;
    chooser.lpstrTitle = title.c_str();
    chooser.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    chooser.lpstrDefExt = extension.c_str();
    chooser.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (win32_menu_calls.get_save_file_name(&chooser) == FALSE)
        return false;
    path = narrow(buffer.data());
    return true;
}

bool win32_menu_platform::ask_picture_options(picture_dialog_values& values)
{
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
    std::wstring file = wide(path);
    HINSTANCE result = win32_menu_calls.shell_execute(dialog_, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;  // the call's own rule for success
}

// ---- the main dialog's window ----

const std::string& status_text_shown() { return status_text; }

RECT status_area(HWND dialog)
{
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
            if (entry.items[i].id == 0)
                AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(entry.items[i].id), wide(entry.items[i].text).c_str());
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), wide(entry.text).c_str());
    }
    SetMenu(dialog, bar);

    // The window grows by the menu bar and the status line; the controls keep
    // their places in the client area. Centred again on the work area.
    RECT size = {0, 0, dialog_width_units, dialog_height_units + status_height_units};
    MapDialogRect(dialog, &size);
    DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    DWORD extended = static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE));
    AdjustWindowRectEx(&size, style, TRUE, extended);
    int width = size.right - size.left, height = size.bottom - size.top;
    RECT work = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The menu may wrap to a second row on a narrow window: then the client
    // area falls short, and the window grows by what is missing.
    RECT client = {};
    GetClientRect(dialog, &client);
    RECT wanted = {0, 0, dialog_width_units, dialog_height_units + status_height_units};
    MapDialogRect(dialog, &wanted);
    if (client.bottom < wanted.bottom)
        SetWindowPos(dialog, nullptr, 0, 0, width, height + wanted.bottom - client.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    DrawMenuBar(dialog);

    status_text.clear();
    win32_menu_platform ui(dialog);
    menu_start(ui);
}

bool menu_window_message(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        RECT area = status_area(dialog);
        RECT line = {0, area.top, area.right + area.left, area.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        RECT text = area;
        text.top += MulDiv(area.bottom - area.top, 3, status_height_units);
        HGDIOBJ font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        std::wstring shown = wide(with_crlf(status_text.c_str()));
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
                  DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS);
        SelectObject(dc, font);
        EndPaint(dialog, &paint);
        return true;
    }
    case WM_SETCURSOR:
        if (!session.busy)
            return false;
        SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
        return true;
    default:
        return false;
    }
}

// ---- the small dialogs ----

INT_PTR CALLBACK picture_options_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* values = reinterpret_cast<picture_dialog_values*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        values = reinterpret_cast<picture_dialog_values*>(lparam);
        SetWindowTextW(dialog, wide(text_pictures_title).c_str());
        const struct {
            int id;
            const char* text;
        } labels[] = {
            {IDC_PIC_OWN, text_pictures_own_settings},
            {IDC_PIC_DEPTH_LABEL, text_pictures_depth},     {IDC_PIC_WIDTH_LABEL, text_pictures_width},
            {IDC_PIC_PALETTE_GROUP, text_pictures_palette}, {IDC_PIC_GREY, text_pictures_grey},
            {IDC_PIC_FROM_FILE, text_pictures_palette_file}, {IDC_PIC_BROWSE, text_pictures_browse},
            {IDC_PIC_FROM_ROM, text_pictures_palette_rom},  {IDC_PIC_ROW_LABEL, text_pictures_palette_row},
            {IDOK, text_pictures_export},                   {IDCANCEL, text_pictures_cancel},
        };
        for (const auto& label : labels)
            set_text(dialog, label.id, label.text);
        HWND depth = GetDlgItem(dialog, IDC_PIC_DEPTH);
        for (const char* choice : text_pictures_depth_choices)
            SendMessageW(depth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(choice).c_str()));
        SendMessageA(depth, CB_SETCURSEL, values->bpp == 2 ? 0 : values->bpp == 8 ? 2 : 1, 0);
        set_text(dialog, IDC_PIC_WIDTH, values->width);
        set_text(dialog, IDC_PIC_FILE, values->palette_file);
        set_text(dialog, IDC_PIC_ADDRESS, values->palette_address);
        set_text(dialog, IDC_PIC_ROW, values->palette_row);
        int checked = values->palette == palette_from_file  ? IDC_PIC_FROM_FILE
                      : values->palette == palette_from_rom ? IDC_PIC_FROM_ROM
                                                            : IDC_PIC_GREY;
        CheckRadioButton(dialog, IDC_PIC_GREY, IDC_PIC_FROM_ROM, checked);
        CheckDlgButton(dialog, IDC_PIC_OWN, values->own_settings ? BST_CHECKED : BST_UNCHECKED);
        show_palette_fields(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDC_PIC_OWN:
        case IDC_PIC_GREY:
        case IDC_PIC_FROM_FILE:
        case IDC_PIC_FROM_ROM:
            show_palette_fields(dialog);
            return TRUE;
        case IDC_PIC_BROWSE:
            browse_palette(dialog);
            return TRUE;
        case IDOK: {
            static const int depths[] = {2, 4, 8};
            LRESULT choice = SendDlgItemMessageA(dialog, IDC_PIC_DEPTH, CB_GETCURSEL, 0, 0);
            values->own_settings = IsDlgButtonChecked(dialog, IDC_PIC_OWN) == BST_CHECKED;
            values->bpp = choice >= 0 && choice < 3 ? depths[choice] : 4;
            values->width = window_text(dialog, IDC_PIC_WIDTH);
            values->palette_file = window_text(dialog, IDC_PIC_FILE);
            values->palette_address = window_text(dialog, IDC_PIC_ADDRESS);
            values->palette_row = window_text(dialog, IDC_PIC_ROW);
            values->palette = IsDlgButtonChecked(dialog, IDC_PIC_FROM_FILE) == BST_CHECKED ? palette_from_file
                              : IsDlgButtonChecked(dialog, IDC_PIC_FROM_ROM) == BST_CHECKED
                                  ? palette_from_rom
                                  : palette_grey;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK release_options_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* values = reinterpret_cast<release_dialog_values*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        values = reinterpret_cast<release_dialog_values*>(lparam);
        SetWindowTextW(dialog, wide(text_release_title).c_str());
        const struct {
            int id;
            const char* text;
        } labels[] = {
            {IDC_REL_NAME_LABEL, text_release_name}, {IDC_REL_VERSION_LABEL, text_release_version},
            {IDC_REL_AUTHORS_LABEL, text_release_authors}, {IDC_REL_IPS, text_release_with_ips},
            {IDOK, text_release_prepare}, {IDCANCEL, text_release_cancel},
        };
        for (const auto& label : labels)
            set_text(dialog, label.id, label.text);
        // The names are UTF-8 and reach the fields whole, whatever the code page.
        set_text(dialog, IDC_REL_NAME, values->name);
        set_text(dialog, IDC_REL_VERSION, values->version);
        set_text(dialog, IDC_REL_AUTHORS, values->authors);
        CheckDlgButton(dialog, IDC_REL_IPS, values->with_ips ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
            values->name = window_text(dialog, IDC_REL_NAME);
            values->version = window_text(dialog, IDC_REL_VERSION);
            values->authors = window_text(dialog, IDC_REL_AUTHORS);
            values->with_ips = IsDlgButtonChecked(dialog, IDC_REL_IPS) == BST_CHECKED;
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK text_box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* content = reinterpret_cast<const text_box_content*>(lparam);
        SetWindowTextW(dialog, wide(content->caption).c_str());
        set_text(dialog, IDC_TEXT_BOX_TEXT, with_crlf(content->text));
        set_text(dialog, IDC_TEXT_BOX_COPY, text_text_box_copy);
        set_text(dialog, IDOK, text_text_box_close);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDC_TEXT_BOX_COPY: {
            // The whole text, selected and copied as the edit field itself copies it.
            HWND text = GetDlgItem(dialog, IDC_TEXT_BOX_TEXT);
            SendMessageW(text, EM_SETSEL, 0, -1);
            SendMessageW(text, WM_COPY, 0, 0);
            SetFocus(text);
            return TRUE;
        }
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, IDOK);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, IDOK);
        return TRUE;
    default:
        return FALSE;
    }
}
