// The two small dialogs of the menu's jobs: the picture options
// (picture_options_dialog.cpp, resource IDD_PICTURE_OPTIONS; lparam points to
// a picture_dialog_values) and a text to copy (text_box_dialog.cpp, resource
// IDD_TEXT_BOX; lparam points to a text_box_content).
#pragma once

#include <windows.h>

struct text_box_content {
    const char* text;     // '\n' line breaks
    const char* caption;
};
INT_PTR CALLBACK picture_options_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK text_box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
