// Resource ids of the Windows program; the dialog logic knows the same numbers
// (src/app/dialog.h) and the front end checks that they agree.
#pragma once

#define IDD_MAIN_DIALOG 101
#define IDI_APP_ICON 102

#define IDC_COMPRESS 1000
#define IDC_SELECT_ROM 1001
#define IDC_EXTRACT 1002
#define IDC_POSITION 1003
#define IDC_MAX_SIZE 1004
