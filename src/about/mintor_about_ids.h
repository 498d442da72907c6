// Numbers of the resources of Mintor's about box.
#pragma once

#define IDD_MINTOR_ABOUT 200
#define IDC_ABOUT_ICON 2001
#define IDC_PRODUCT_NAME 2002
#define IDC_VERSION 2003
#define IDC_LBL_WEB 2004
#define IDC_LBL_MAIL 2005
#define IDC_ABOUT_PANEL 2006
