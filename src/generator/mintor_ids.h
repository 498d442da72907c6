// Numbers of Mintor's resources: its icon, its window and controls, its string table.
#pragma once

#define IDI_MINTOR 1

#define IDD_MINTOR 100

#define IDC_NOTICE 1000
#define IDC_CHK_LOW 1001
#define IDC_CHK_UP 1002
#define IDC_CHK_NUMBER 1003
#define IDC_CHK_SIGN 1004
#define IDC_EDT_MIN1 1011
#define IDC_EDT_MIN2 1012
#define IDC_EDT_MIN3 1013
#define IDC_EDT_MIN4 1014
#define IDC_EDT_MAX1 1021
#define IDC_EDT_MAX2 1022
#define IDC_EDT_MAX3 1023
#define IDC_EDT_MAX4 1024
#define IDC_LBL_RANGE1 1031
#define IDC_LBL_RANGE2 1032
#define IDC_LBL_RANGE3 1033
#define IDC_LBL_RANGE4 1034
#define IDC_RDO_LENGTH 1041
#define IDC_RDO_RANGE 1042
#define IDC_EDT_LENGTH 1043
#define IDC_EDT_MIN 1044
#define IDC_LBL_RANGE 1045
#define IDC_EDT_MAX 1046
#define IDC_EDT_RESULT 1050
#define IDC_BTN_COPY 1051
#define IDC_BTN_ABOUT 1052
// btnGenerate is IDOK (the default button), btnClose IDCANCEL (the cancel button).

#define IDS_MINTOR_TITLE 1
#define IDS_MINTOR_HINT 2
#define IDS_CANT_GENERATE 3
#define IDS_RANDOM_FAILED 4
#define IDS_COPY_HINT 5
