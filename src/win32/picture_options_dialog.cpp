/*
 * Runs the dialog that asks how graphics are exported as pictures. The caller passes a
 * picture_dialog_values record, which fills the controls at the start and is written back only on
 * OK; cancelling or closing leaves it untouched. In between, the controls themselves hold the
 * state, and show_palette_fields derives from the check boxes and radio buttons which fields take
 * input. The texts are handed back as typed, without a check here.
 */
#include <windows.h>

#include "app/app_texts.h"
#include "app/dialog_menu.h"
#include "win32/resource.h"
#include "win32/small_dialogs.h"
#include "win32/win32_menu.h"
#include "win32/win32_text.h"

namespace {

// The fields take input only when they are every graphic's form, and a
// palette's field only for its own source.
void show_palette_fields(HWND dialog)
{
    // Ticking the own-settings box disables everything else in the form, including the labels and
    // the palette's group box.
    const bool fields = IsDlgButtonChecked(dialog, IDC_PIC_OWN) != BST_CHECKED;
    for (int id : {IDC_PIC_DEPTH_LABEL, IDC_PIC_DEPTH, IDC_PIC_WIDTH_LABEL, IDC_PIC_WIDTH, IDC_PIC_PALETTE_GROUP,
                   IDC_PIC_GREY, IDC_PIC_FROM_FILE, IDC_PIC_FROM_ROM, IDC_PIC_ROW_LABEL, IDC_PIC_ROW})
        EnableWindow(GetDlgItem(dialog, id), fields);
    // The file and address fields need both conditions, since their radio button stays checked
    // while the whole form is disabled.
    const bool from_file = fields && IsDlgButtonChecked(dialog, IDC_PIC_FROM_FILE) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, IDC_PIC_FILE), from_file);
    EnableWindow(GetDlgItem(dialog, IDC_PIC_BROWSE), from_file);
    EnableWindow(GetDlgItem(dialog, IDC_PIC_ADDRESS),
                 fields && IsDlgButtonChecked(dialog, IDC_PIC_FROM_ROM) == BST_CHECKED);
}

void browse_palette(HWND dialog)
{
    std::string path;
    // The field keeps its text unless the chooser reports a choice.
    if (choose_existing_file(dialog, text_palette_chooser_title, text_palette_chooser_filter_name,
                             text_palette_chooser_filter_patterns, path))
        set_text(dialog, IDC_PIC_FILE, path);
}

}  // namespace

// ---- the small dialogs ----

INT_PTR CALLBACK picture_options_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null for messages that come before WM_INITDIALOG, such as WM_SETFONT; only the OK branch
    // relies on this stored pointer.
    auto* values = reinterpret_cast<picture_dialog_values*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        // Keeps the caller's pointer, not a copy, so the record must outlive the dialog.
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        values = reinterpret_cast<picture_dialog_values*>(lparam);
        SetWindowTextW(dialog, display_utf16(text_pictures_title).c_str());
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
        // The order of these choices must match the depths array in the OK branch, as only the
        // index is read back.
        for (const char* choice : text_pictures_depth_choices)
            SendMessageW(depth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(display_utf16(choice).c_str()));
        // A depth of 2 selects index 0 and 8 selects index 2; any other value falls to index 1,
        // which is read back as 4.
        SendMessageA(depth, CB_SETCURSEL, values->bpp == 2 ? 0 : values->bpp == 8 ? 2 : 1, 0);
        set_text(dialog, IDC_PIC_WIDTH, values->width);
        set_text(dialog, IDC_PIC_FILE, values->palette_file);
        set_text(dialog, IDC_PIC_ADDRESS, values->palette_address);
        set_text(dialog, IDC_PIC_ROW, values->palette_row);
        int checked = values->palette == palette_from_file  ? IDC_PIC_FROM_FILE
                      : values->palette == palette_from_rom ? IDC_PIC_FROM_ROM
                                                            : IDC_PIC_GREY;
        // Unchecks the buttons in the id range before checking one, so the id of IDC_PIC_FROM_FILE
        // must lie between the two ends.
        CheckRadioButton(dialog, IDC_PIC_GREY, IDC_PIC_FROM_ROM, checked);
        CheckDlgButton(dialog, IDC_PIC_OWN, values->own_settings ? BST_CHECKED : BST_UNCHECKED);
        // Comes last because it reads the check states just set, and setting them from code sends
        // no click message that would call it.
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
            // CB_GETCURSEL gives a negative value when nothing is selected, which then counts as
            // 4.
            values->bpp = choice >= 0 && choice < 3 ? depths[choice] : 4;
            // Disabled fields are read as well, so what was typed for an unused palette source is
            // kept.
            values->width = window_text(dialog, IDC_PIC_WIDTH);
            values->palette_file = window_text(dialog, IDC_PIC_FILE);
            values->palette_address = window_text(dialog, IDC_PIC_ADDRESS);
            values->palette_row = window_text(dialog, IDC_PIC_ROW);
            // Grey is the fallback when neither of the other two buttons is checked.
            values->palette = IsDlgButtonChecked(dialog, IDC_PIC_FROM_FILE) == BST_CHECKED ? palette_from_file
                              : IsDlgButtonChecked(dialog, IDC_PIC_FROM_ROM) == BST_CHECKED
                                  ? palette_from_rom
                                  : palette_grey;
            // The result IDOK tells the caller that the record was filled in; the other ways out
            // give IDCANCEL.
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            // FALSE leaves the message to the dialog manager's default handling.
            return FALSE;
        }
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}
