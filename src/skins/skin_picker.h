// TfrmSkin: the skin picker. Every choice re-skins the main window at once; there is no cancel.
#pragma once

#include <windows.h>

#include <functional>

#include "settings/settings.h"

namespace kvl::skins {

// The address of the maker's page with more skins.
std::string MoreSkinsAddress(const Settings& settings);

struct SkinPickerHost {
  // Releases the current skin and puts the skin of settings.SkinName on the main window.
  std::function<void()> ApplySkin;
  // Stores the settings (the Close button does, the title bar's close box does not).
  std::function<void()> SaveSettings;
};

// Shows the picker modally over owner; settings change in place as the user chooses.
void ShowSkinPicker(HWND owner, Settings& settings, const SkinPickerHost& host);

}  // namespace kvl::skins
