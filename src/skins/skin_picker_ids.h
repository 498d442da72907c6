// Numbers of the skin picker's dialog, controls and texts.
#pragma once

#define IDD_SKIN 3400
#define IDC_SKIN_LIST 3401
#define IDC_SKIN_INFO 3402
#define IDC_SKIN_OPTIONS 3403
#define IDC_SKIN_RANDOM 3404
#define IDC_SKIN_BASE 3405
#define IDC_SKIN_MORE 3406
#define IDC_SKIN_CLOSE 3407

#define IDS_SKIN_BASE_ENTRY 650
#define IDS_SKIN_NO_INFO 651
#define IDS_SKIN_BASE_INFO 652
#define IDS_SKIN_MORE_HINT 653
