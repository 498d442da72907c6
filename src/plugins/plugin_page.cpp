#include "plugins/plugin_page.h"

#include <vector>

#include "plugins/plugin_ids.h"
#include "plugins/plugin_windows.h"
#include "win/file_dialogs.h"
#include "win/link_label.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

std::uintptr_t Parent(HWND window) {
  return reinterpret_cast<std::uintptr_t>(window);
}

std::string RowText(const std::string& name, bool initialized) {
  return name + win::LoadText(initialized ? IDS_PLUGIN_STATE_ON : IDS_PLUGIN_STATE_OFF);
}

// The selected row, or -1.
int SelectedRow(HWND list) {
  return static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
}

void SetRow(HWND list, int row, const std::string& text) {
  ::SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  ::SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(text.c_str()));
  ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

}  // namespace

void FillPluginList(HWND options, HWND lstPlugins, PluginTable& table) {
  win::AddHint(lstPlugins, win::LoadText(IDS_PLUGIN_LIST_HINT));
  WindowPluginUi ui(options);
  for (int i = 0; i < table.Count();) {
    if (!table.Valid(i)) {
      ui.ShowInvalid(table.Path(i));
      table.Uninstall(i);
      continue;
    }
    const std::string name = table.Name(ui, i);
    const std::string text = RowText(name, table.Initialized(i));
    ::SendMessageA(lstPlugins, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ++i;
  }
}

void btnInstallClick(HWND options, HWND lstPlugins, PluginTable& table,
                     const std::string& lastDir) {
  const std::optional<std::string> file =
      win::ChooseOpenFile(options, win::LoadText(IDS_PLUGIN_DIALOG_TITLE),
                          win::LoadText(IDS_PLUGIN_FILTER), {lastDir, "dll"});
  if (!file) return;
  InstallPlugin(options, lstPlugins, table, *file);
}

void InstallPlugin(HWND options, HWND lstPlugins, PluginTable& table, const std::string& file) {
  WindowPluginUi ui(options);
  const LoadOutcome outcome = table.Install(file);
  switch (outcome) {
    case LoadOutcome::kLoaded:
    case LoadOutcome::kNoHelper: {
      const int row = table.Count() - 1;
      const std::string name = table.Name(ui, row);
      const std::string text = RowText(name, false);
      ::SendMessageA(lstPlugins, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      if (outcome == LoadOutcome::kNoHelper) ui.ShowNoHelper(name, table.MissingHelper(row));
      break;
    }
    case LoadOutcome::kInvalid:
      win::ShowMessage(options, IDS_PLUGIN_INSTALL_FAILED, IDS_CAPTION_HINT,
                       MB_OK | MB_ICONINFORMATION, file.c_str());
      break;
    case LoadOutcome::kFaulted:
      win::ShowMessage(options, IDS_PLUGIN_INSTALL_FAULT, IDS_CAPTION_WARNING,
                       MB_OK | MB_ICONINFORMATION, file.c_str());
      break;
  }
}

void btnUninstallClick(HWND options, HWND lstPlugins, PluginTable& table) {
  const int row = SelectedRow(lstPlugins);
  if (row < 0 || row >= table.Count()) return;
  if (win::ShowMessage(options, IDS_PLUGIN_UNINSTALL, IDS_CAPTION_QUESTION,
                       MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  table.Uninstall(row);
  ::SendMessageA(lstPlugins, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  ::SendMessageA(lstPlugins, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void btnConfigClick(HWND options, HWND lstPlugins, PluginTable& table) {
  const int row = SelectedRow(lstPlugins);
  if (row < 0 || row >= table.Count()) return;
  WindowPluginUi ui(options);
  if (table.Configure(ui, Parent(options), row))
    SetRow(lstPlugins, row, RowText(table.Name(ui, row), false));
}

void btnActiveClick(HWND options, HWND lstPlugins, PluginTable& table) {
  const int row = SelectedRow(lstPlugins);
  if (row < 0 || row >= table.Count()) return;
  WindowPluginUi ui(options);
  ui.OpenLoadingWindow();
  table.InitializePlugin(ui, Parent(options), row);
  const std::string name = table.Name(ui, row);
  ui.CloseLoadingWindow();
  // The name call may fault after a good chkInit: what counts is what the table now holds.
  const bool initialized = table.Initialized(row);
  if (initialized) {
    win::ShowMessage(options, IDS_PLUGIN_INITIALIZED_OK, IDS_CAPTION_HINT,
                     MB_OK | MB_ICONINFORMATION, name.c_str());
  }
  SetRow(lstPlugins, row, RowText(name, initialized));
}

void lstPluginsClick(HWND /*options*/, HWND lstPlugins) {
  const int row = SelectedRow(lstPlugins);
  if (row < 0) return;
  const auto length = ::SendMessageA(lstPlugins, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length < 0) return;
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  ::SendMessageA(lstPlugins, LB_GETTEXT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(text.data()));
  win::AddHint(lstPlugins, text.data());
}

}  // namespace kvl
