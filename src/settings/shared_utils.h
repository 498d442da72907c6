// Small Windows routines that many windows of Korvale share.
#pragma once

#include <windows.h>

#include <string>

#include "settings/settings.h"

namespace kvl {

// The window that carries the program's taskbar button; set once at start, used by
// ShowAppWindow, ShowHelpTopic and SelectFolder as their owner.
void SetAppWindow(HWND window);
HWND AppWindow();

// Creates the folder and its missing parents: 0 done, 1 a folder could not be created (or the
// chain ran out of parents), 2 the drive does not exist.
int CreateDirChain(const std::string& path);

// True when the folder exists afterwards. A failure to create it is reported in a message box
// (a missing drive silently).
bool EnsureDirectory(const std::string& path);

// The check a backup folder passes: false for a text that cannot name a folder, with a message
// unless quiet.
bool CheckDirPath(const std::string& path, bool quiet);

// The shell's folder picker; folder is updated when the user picks one.
bool SelectFolder(const std::string& title, const std::string& root, std::string& folder);

// Shows a page of the help file beside the program (Korvale.chm).
void ShowHelpTopic(const std::string& topic);

// Shows or hides the application window, and with it the taskbar button.
void ShowAppWindow(bool show);

// Makes form a top-level window of its own, with its own taskbar button.
void DetachToDesktop(HWND form);

bool ThemeActive();

// The logged-on user's name, else the machine's registered owner, else empty.
std::string WindowsUserName();

// Settings of the running program in the current user's registry; saving also registers the
// document type with the shell, or removes it, as RegFileType says.
void LoadSettings(Settings& settings);
void SaveSettings(const Settings& settings);

}  // namespace kvl
