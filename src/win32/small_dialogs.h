// The small dialogs of the menu's jobs: the picture options
// (picture_options_dialog.cpp, resource IDD_PICTURE_OPTIONS; lparam points to
// a picture_dialog_values), a text to copy (text_box_dialog.cpp, resource
// IDD_TEXT_BOX; lparam points to a text_box_content) and the release's name,
// version and authors (release_options_dialog.cpp, resource
// IDD_RELEASE_OPTIONS; lparam points to a release_dialog_values).
#pragma once

#include <windows.h>

struct text_box_content {
    const char* text;     // '\n' line breaks
    const char* caption;
};
INT_PTR CALLBACK picture_options_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK text_box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK release_options_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
