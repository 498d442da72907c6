// Numbers of the fill dialog's resources and texts.
#pragma once

#define IDD_FILL 3000
#define IDC_FILL_LIST 3001
#define IDC_FILL_TEXT 3002
#define IDC_FILL_MENU 3003
#define IDC_FILL_HELP 3004
#define IDC_FILL_LABEL 3005

// The macro menu and its entries.
#define IDM_FILL 3010
#define IDC_MNU_TITLE 3011
#define IDC_MNU_NAME 3012
#define IDC_MNU_PASS 3013
#define IDC_MNU_COMMENT 3014
#define IDC_MNU_TAB 3015
#define IDC_MNU_RETURN 3016
#define IDC_MNU_SIGN 3017
#define IDC_MNU_HEX 3018

#define IDS_FILL_STYLE_ERROR 500
#define IDS_FILL_FOREGROUND_CHANGED 501
#define IDS_FILL_NOT_RESPONDING 502
#define IDS_COPY_FAILED 503
#define IDS_FILL_FOCUS_LOST 504
#define IDS_FILL_NO_FOCUS 505
#define IDS_FILL_NOT_IN_CODE_PAGE 506
