// Numbers of the about boxes' resources. Both programs' boxes share the control numbers, so
// one class reads either.
#pragma once

#define IDD_MINTOR_ABOUT 200
#define IDD_KORVALE_ABOUT 3500
#define IDC_ABOUT_ICON 3501
#define IDC_PRODUCT_NAME 3502
#define IDC_VERSION 3503
#define IDC_ABOUT_WEB 3504
#define IDC_ABOUT_MAIL 3505
#define IDC_ABOUT_FRAME 3506
