// Numbers of Dict.dll's own resources (the DLL carries its own resource table).
#pragma once

#define IDD_DICT_SETTINGS 100
#define IDC_DICT_MIN_LENGTH 1001
#define IDC_DICT_PASSWORDS 1002
#define IDC_DICT_WORDS 1003
#define IDC_DICT_NAMES 1004
#define IDC_DICT_LISTS 1005
