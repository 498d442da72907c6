// TfrmMain: Korvale's one window. A borderless window whose face, shape, hotspots and fields
// come from the skin; it owns the document session, the item tree and every action. The item
// list and its actions live in main_items.cpp, the rest in main_window.cpp.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/action_table.h"
#include "lifecycle/document_session.h"
#include "plugins/plugin_table.h"
#include "settings/format_memory.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "skins/skin.h"
#include "win/handles.h"

namespace kvl {

// The full path of a file with its long names, as the list of strong documents keeps it; path
// itself when the system cannot say.
std::string FullLongPath(const std::string& path);

class TfrmFill;

class TfrmMain final : public SessionUi {
 public:
  static constexpr char kClassName[] = "TfrmMain";
  static constexpr UINT kTrayMessage = WM_USER + 1;
  static constexpr int kFillHotkeyId = 1;
  static constexpr UINT_PTR kClipboardTimer = 2;
  // Checks the document's file for another writer's version (main_sync.cpp).
  static constexpr UINT_PTR kFollowTimer = 3;
  static constexpr UINT kFollowMs = 2000;
  // A copied user name or password stays on the clipboard this long.
  static constexpr UINT kCopiedSecretMs = 12000;

  TfrmMain(Settings& settings, std::vector<std::string> arguments);
  ~TfrmMain() override;
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  // FormCreate: builds the window, loads settings and skin; false when Windows refused.
  bool Create(HINSTANCE instance);
  void Show();
  HWND Handle() const { return hwnd_; }
  HACCEL Accelerators() const { return accelerators_.get(); }
  // Keys the window takes before they reach a control (Enter in the search field); true when
  // the message was used up.
  bool PreTranslateMessage(const MSG& msg);

  // The fill hotkey (AllowFill, FillSys, FillMain): registered at start-up and around the
  // Options dialog, unregistered when quitting and while the Options dialog is open. A refusal
  // by the system is reported.
  void RegisterFillHotkey();
  void UnregisterFillHotkey();

  // SessionUi
  SaveAnswer AskSaveChanges(const std::string& currentFile) override;
  std::optional<SaveChoice> ChooseSaveFile(const std::string& suggestedName,
                                           DocumentFormat format) override;
  void ShowSaveFailed(const std::string& currentFile) override;
  std::optional<std::string> AskPassword(const std::string& userName,
                                         const std::string& hint) override;
  void ShowOpenFailed(const std::string& fileName, int result) override;
  void ShowOutOfDate(const std::vector<std::string>& titles) override;
  void DocumentReplaced() override;
  void FormatChanged() override { SetRootCaption(DocumentNodeText()); }
  void UndoStacksChanged(bool canUndo, bool canRedo) override;
  void ShowUndoMemoryWarning(TUndoStack::PushResult result) override;
  void BackupDocument(const std::string& fileName) override;
  void ShowMerged(const std::string& text) override;
  void ShowLockTimeout(const std::string& fileName) override;
  bool AskSaveRemoved(const std::string& fileName) override;
  bool AskMergeCopies(const std::string& fileName, int count) override;
  bool AskRemoveCopies(int count) override;
  void DocumentReloaded() override;
  bool AskOpenDowngraded(const std::string& fileName) override;
  SaveAnswer AskSaveDowngraded(const std::string& fileName) override;
  void DocumentConverted(const std::string& classicFile, const std::string& fileName) override;
  bool AskSaveStrong(const RefusedText& text) override;
  void ShowTextRefused(const RefusedText& text) override;
  // The timer's and activation's look at the document's file (main_sync.cpp).
  void FollowFile();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  void FormCreate();
  void ApplySkin();
  // The action icon of a menu command (see ActionInfo::icon); both popup menus show them.
  static int MenuIconSlot(UINT command);
  void ShowMenuIcons();
  void PlaceControl(HWND control, const skins::SkinRect& rect);
  void Paint();

  // Actions
  void Execute(Action action);
  bool Enabled(Action action) const { return enabled_[static_cast<std::size_t>(action)]; }
  void SetEnabled(Action action, bool on);
  void EnableDocumentActions(bool on);
  void EnableItemActions(bool on);
  void actOpenExecute();
  void actNewExecute();
  void actUserExecute();
  void actInsertExecute();
  void actEditExecute();
  void actDeleteExecute();
  void actClearExecute();
  void tvPassListDblClick();
  void actFindExecute();
  void actCopyExecute();
  void actSecurityExecute();
  void actReportExecute();
  // Position of the selected item; 0 for the document node or no selection.
  int SelectedPosition() const;
  void SelectPosition(int position);
  // The start of every change of the document: a snapshot for undo (its warnings arrive through
  // ShowUndoMemoryWarning).
  void BeginChange() { session_.BeginChange(); }
  void actQuitExecute();
  // The Options dialog, with the fill hotkey off while it is open (main_options.cpp).
  void actOptionExecute();

  // Start-up work after the first showing.
  void Timer1Timer();
  int RunWelcomeDialog();

  // Hotspots and dragging
  int HotspotAt(POINT p) const;
  void RunHotspot(int hotspot);
  void AddHotspotTips();

  // Tree and fields
  void RebuildTree();
  // The document node, with text; root_ becomes it.
  void InsertRootNode(const std::string& text);
  void SetRootCaption(const std::string& text);
  // The document node's caption: the owner's name, marked for a strong document.
  std::string DocumentNodeText() const;
  // Position of an item node; 0 for any other node.
  int PositionOf(HTREEITEM node) const;
  void tvPassListChange();
  void ShowItem(int position);
  void MaskPassword(bool masked);

  // Tray and minimising
  void AddTrayIcon();
  void RemoveTrayIcon();
  void GoToTray();
  void RestoreFromTray();
  void PopupMainMenu();
  HMENU BuildMainMenu();
  void AppendAction(HMENU menu, Action action);

  void OpenDroppedFiles(HDROP drop);

  // Password filling and copying an item's texts (main_fill.cpp).
  void FillHotkeyPressed(int id);
  void CopyItemText(Action action);
  // Takes a user name or password Korvale copied off the clipboard, unless a later copy of
  // any program has replaced it.
  void RemoveCopiedSecret();

  Settings& settings_;
  std::vector<std::string> arguments_;
  FileSystem& fs_;
  // The documents known as strong, read and written in the registry at each open and save.
  RegistryStore userStore_{HKEY_CURRENT_USER};
  StoredFormatMemory formats_{userStore_, FullLongPath};
  DocumentSession session_;
  // The installed security plug-ins (over settings_.Plugins), loaded at start-up.
  std::unique_ptr<PluginLoader> pluginLoader_;
  std::unique_ptr<PluginTable> plugins_;
  skins::Skin skin_;

  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND tree_ = nullptr;
  HWND tips_ = nullptr;
  std::array<HWND, 6> fields_{};  // txtTitle, txtName, txtPass, txtDate, txtComment, txtFind
  std::array<win::UniqueBrush, 6> fieldBrushes_;
  HTREEITEM root_ = nullptr;
  // The item nodes under root_ in the document's order and what each shows: positions and
  // changes are found here, never by walking the tree, where every step costs a search of all
  // nodes under Wine.
  struct ItemNode {
    HTREEITEM handle;
    std::string title;
    int picture;
  };
  std::vector<ItemNode> nodes_;
  win::UniqueMenu mainMenu_;
  win::UniqueMenu treeMenu_;
  win::UniqueAccelerators accelerators_;
  std::array<bool, kActionCount> enabled_{};
  bool trayIcon_ = false;
  bool hotkeyRegistered_ = false;
  TfrmFill* fillDialog_ = nullptr;     // the open fill dialog, if any
  std::optional<DWORD> copiedSecret_;  // the clipboard's sequence number after our copy
  bool startupPending_ = true;
  bool dragging_ = false;
  POINT dragStart_{};
  int pressedHotspot_ = -1;
  bool passwordShown_ = false;
  std::optional<bool> itemFieldsShown_;  // unknown until placed from the skin
};

}  // namespace kvl
