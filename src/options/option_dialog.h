// TfrmOption: the Options dialog, every setting without a dialog of its own on four pages.
#pragma once

#include <windows.h>

#include <functional>

#include "plugins/plugin_table.h"
#include "settings/settings.h"

namespace kvl {

// Shows the dialog over owner. The settings change, and are saved, on "&Apply" and "OK"; applied
// runs after each of them, so the caller can put the new values to work at once. The Security
// page works on plugins directly: its changes hold whichever button closes the dialog. True when
// the dialog was closed with "OK".
bool ShowOptionDialog(HWND owner, Settings& settings, PluginTable& plugins,
                      const std::function<void()>& applied);

}  // namespace kvl
