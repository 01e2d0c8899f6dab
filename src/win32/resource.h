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

// The menu's small dialogs; their texts come from the dialog's logic.
#define IDD_PICTURE_OPTIONS 110
#define IDD_TEXT_BOX 111
#define IDD_RELEASE_OPTIONS 112

#define IDC_PIC_DEPTH_LABEL 1101
#define IDC_PIC_DEPTH 1102
#define IDC_PIC_WIDTH_LABEL 1103
#define IDC_PIC_WIDTH 1104
#define IDC_PIC_PALETTE_GROUP 1105
#define IDC_PIC_GREY 1106
#define IDC_PIC_FROM_FILE 1107
#define IDC_PIC_FILE 1108
#define IDC_PIC_BROWSE 1109
#define IDC_PIC_FROM_ROM 1110
#define IDC_PIC_ADDRESS 1111
#define IDC_PIC_ROW_LABEL 1112
#define IDC_PIC_ROW 1113
#define IDC_PIC_OWN 1114

#define IDC_TEXT_BOX_TEXT 1201
#define IDC_TEXT_BOX_COPY 1202

#define IDC_REL_NAME_LABEL 1301
#define IDC_REL_NAME 1302
#define IDC_REL_VERSION_LABEL 1303
#define IDC_REL_VERSION 1304
#define IDC_REL_AUTHORS_LABEL 1305
#define IDC_REL_AUTHORS 1306
#define IDC_REL_IPS 1307
