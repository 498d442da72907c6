// Numbers of Korvale's resources other than texts: dialogs, their controls, icons.
#pragma once

#define IDD_OPEN 1000
#define IDC_OPEN_WELCOME 1001
#define IDC_OPEN_PASS 1002

#define IDD_WELCOME 1100
#define IDC_WEL_TITLE 1101
#define IDC_WEL_NEW 1102
#define IDC_WEL_OPEN 1103
#define IDC_WEL_NEW_LABEL 1104
#define IDC_WEL_OPEN_LABEL 1105
#define IDC_WEL_NOSHOW 1106

// Controls of the main window.
#define IDC_MAIN_TREE 2001
#define IDC_TXT_TITLE 2002
#define IDC_TXT_NAME 2003
#define IDC_TXT_PASS 2004
#define IDC_TXT_DATE 2005
#define IDC_TXT_COMMENT 2006
#define IDC_TXT_FIND 2007

#define IDD_NEW 1200
#define IDC_NEW_NAME 1201
#define IDC_NEW_PASS1 1202
#define IDC_NEW_PASS2 1203
#define IDC_NEW_HINT 1204
#define IDC_NEW_CORRECT 1205
#define IDC_NEW_HELP 1206
#define IDC_NEW_HINT_HELP 1207

#define IDD_USER 1300
#define IDC_USER_NAME 1301
#define IDC_USER_HINT 1302
#define IDC_USER_CORRECT 1303
#define IDC_USER_PASS 1304

#define IDD_PASS 1400
#define IDC_PASS_OLD 1401
#define IDC_PASS_NEW1 1402
#define IDC_PASS_NEW2 1403
