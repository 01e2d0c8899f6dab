/*
 * Shows a text in an edit field with one button to copy it and one to close. The text_box_content
 * is read during WM_INITDIALOG and no pointer to it is kept; copying later works from the edit
 * field's own contents.
 */
#include <windows.h>

#include "app/app_texts.h"
#include "win32/resource.h"
#include "win32/small_dialogs.h"
#include "win32/win32_text.h"

INT_PTR CALLBACK text_box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        const auto* content = reinterpret_cast<const text_box_content*>(lparam);
        SetWindowTextW(dialog, display_utf16(content->caption).c_str());
        // The edit field breaks lines at CR LF pairs, while the content carries bare '\n'.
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
            // The range 0 to -1 selects the whole text.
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
