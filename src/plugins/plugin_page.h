// What the plug-in links of the Options dialog's Security page do. The page calls these from its
// handlers; each takes the Options window (owner of every message and of the plug-ins' settings
// dialogs), the page's list box lstPlugins, and the program's plug-in table. The table works on
// the live Settings::Plugins: changes take effect at once, also when the Options dialog is then
// cancelled, and reach the registry at the next SaveSettings. So the Options dialog must not copy
// Settings::Plugins into or out of its working copy of the settings.
//
// The list shows one row per table entry, in table order: the plug-in's name followed directly by
// "(initialized)" or "(not initialized)".
#pragma once

#include <windows.h>

#include <string>

#include "plugins/plugin_table.h"

namespace kvl {

// When the Options dialog is created: fills the list (its hint becomes "Plug-ins list"). An entry
// that fails the validity test is reported and removed.
void FillPluginList(HWND options, HWND lstPlugins, PluginTable& table);

// "Install": the open dialog, starting in lastDir (Settings::LastDir); a valid plug-in is added,
// not initialised, at the end of the list and the table; anything else is reported.
void btnInstallClick(HWND options, HWND lstPlugins, PluginTable& table, const std::string& lastDir);
// The same for a file already chosen. A plug-in that faults while loading is not installed.
void InstallPlugin(HWND options, HWND lstPlugins, PluginTable& table, const std::string& file);

// "Uninstall": after the question, releases the selected plug-in and removes its row and entry;
// nothing is selected afterwards. Nothing happens without a selection.
void btnUninstallClick(HWND options, HWND lstPlugins, PluginTable& table);

// "Configure": the selected plug-in's own settings; accepted settings make it not initialised.
void btnConfigClick(HWND options, HWND lstPlugins, PluginTable& table);

// "Initialize": initialises the selected plug-in behind the loading window and reports success.
void btnActiveClick(HWND options, HWND lstPlugins, PluginTable& table);

// A click on the list: the clicked row's text becomes the list's hint.
void lstPluginsClick(HWND options, HWND lstPlugins);

}  // namespace kvl
