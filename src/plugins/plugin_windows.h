// The plug-in manager's windows: the loading window shown while plug-ins initialise, and the
// message boxes of the plug-in rules, owned by the window that drives them.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "plugins/plugin_table.h"

namespace kvl {

// TfrmLoading: a small white window without border, always on top, centred on the screen, with
// the program's picture and one line telling which plug-in is being initialised.
class TfrmLoading;

class WindowPluginUi final : public PluginUi {
 public:
  // owner: the window that owns the messages (the main window, the Options window).
  explicit WindowPluginUi(HWND owner);
  ~WindowPluginUi() override;
  WindowPluginUi(const WindowPluginUi&) = delete;
  WindowPluginUi& operator=(const WindowPluginUi&) = delete;

  void ShowInvalid(const std::string& path) override;
  void ShowFault(const std::string& name) override;
  void ShowNoHelper(const std::string& name, const std::string& helper) override;
  void OpenLoadingWindow() override;
  void CloseLoadingWindow() override;
  void ShowInitializing(const std::string& name) override;
  bool AskConfigure(const std::string& name) override;
  bool AskEndPlugin(const std::string& name) override;

 private:
  HWND owner_;
  std::unique_ptr<TfrmLoading> loading_;
};

// The plug-in table of a program in programFolder: its plug-ins run in PlugHost.exe beside it.
std::unique_ptr<PluginLoader> MakePluginLoader(const std::string& programFolder);

}  // namespace kvl
