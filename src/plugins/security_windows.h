// The security check dialog (TfrmCheck) and the security report window (TfrmReport).
#pragma once

#include <windows.h>

#include "core/pass_list.h"
#include "plugins/plugin_table.h"

namespace kvl {

// Picks plug-ins and items and, on "OK", runs the check on the document. selected: the position
// of the item selected in the main window (0: the document node or nothing). True when the check
// ran.
bool ShowSecurityCheck(HWND owner, TPassList& document, PluginTable& table, int selected);

// The item at position with its average mark, rank and the plug-ins' explanations.
void ShowSecurityReport(HWND owner, const TPassList& document, int position);

}  // namespace kvl
