// TfrmWelcome: the first thing a user sees when no document opens at start.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace kvl {

// 0: closed, 1: new document chosen, 2: open document chosen. showWelcome changes unless the
// dialog was closed through its close box.
int RunWelcomeDialog(HWND owner, HIMAGELIST icons, bool& showWelcome);

}  // namespace kvl
