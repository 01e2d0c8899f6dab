/*
 * Fills the release dialog from the caller's release_dialog_values and writes the edited fields
 * back when the user accepts. The struct arrives as lparam with WM_INITDIALOG and is kept in the
 * window's DWLP_USER slot, so that the later commands work on the same object. It must stay alive
 * until the modal call returns.
 */
#include <windows.h>

#include "app/app_texts.h"
#include "app/dialog_menu.h"
#include "win32/resource.h"
#include "win32/small_dialogs.h"
#include "win32/win32_text.h"

INT_PTR CALLBACK release_options_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The slot holds zero until WM_INITDIALOG fills it, so values is null for earlier messages;
    // the branches that use it run after that.
    auto* values = reinterpret_cast<release_dialog_values*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        values = reinterpret_cast<release_dialog_values*>(lparam);
        SetWindowTextW(dialog, display_utf16(text_release_title).c_str());
        const struct {
            int id;
            const char* text;
        } labels[] = {
            {IDC_REL_NAME_LABEL, text_release_name},       {IDC_REL_VERSION_LABEL, text_release_version},
            {IDC_REL_AUTHORS_LABEL, text_release_authors}, {IDC_REL_IPS, text_release_with_ips},
            {IDOK, text_release_prepare},                  {IDCANCEL, text_release_cancel},
        };
        for (const auto& label : labels)
            set_text(dialog, label.id, label.text);
        // The fields take the names whole through the wide calls, whatever the code page.
        set_text(dialog, IDC_REL_NAME, values->name);
        set_text(dialog, IDC_REL_VERSION, values->version);
        set_text(dialog, IDC_REL_AUTHORS, values->authors);
        CheckDlgButton(dialog, IDC_REL_IPS, values->with_ips ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wparam)) {
        case IDOK:
            // The struct changes here alone, before EndDialog; leaving through Cancel or the close
            // box keeps the caller's values.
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
