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
