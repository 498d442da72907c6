#include "options/option_dialog.h"

#include <commctrl.h>

#include <array>

#include "options/option_ids.h"
#include "options/option_rules.h"
#include "plugins/plugin_page.h"
#include "settings/shared_utils.h"
#include "win/dialog.h"
#include "win/handles.h"
#include "win/link_label.h"
#include "win/number_box.h"
#include "win/text_resources.h"
#include "win/ui_text.h"

namespace kvl {
namespace {

struct Hint {
  int control;
  UINT text;
};
constexpr Hint kHints[] = {
    {IDC_OPT_LASTFILE, IDS_OPT_HINT_LASTFILE},   {IDC_OPT_CORRECT, IDS_OPT_HINT_CORRECT},
    {IDC_OPT_CLEANCLIP, IDS_OPT_HINT_CLEANCLIP}, {IDC_OPT_REGTYPE, IDS_OPT_HINT_REGTYPE},
    {IDC_OPT_CLOSEMIN, IDS_OPT_HINT_CLOSEMIN},   {IDC_OPT_WELCOME, IDS_OPT_HINT_WELCOME},
    {IDC_OPT_UNDO, IDS_OPT_HINT_UNDO},           {IDC_OPT_HISTORY, IDS_OPT_HINT_HISTORY},
    {IDC_OPT_FILL, IDS_OPT_HINT_FILL},           {IDC_OPT_HOTKEY, IDS_OPT_HINT_HOTKEY},
    {IDC_OPT_EDIT, IDS_OPT_HINT_EDIT},           {IDC_OPT_SHOW, IDS_OPT_HINT_SHOW},
    {IDC_OPT_BACKUP, IDS_OPT_HINT_BACKUP},       {IDC_OPT_RENAME, IDS_OPT_HINT_RENAME},
    {IDC_OPT_OVERWRITE, IDS_OPT_HINT_OVERWRITE}, {IDC_OPT_ASK, IDS_OPT_HINT_ASK},
    {IDC_OPT_MACROS, IDS_OPT_HINT_MACROS},       {IDC_OPT_PATH1, IDS_OPT_HINT_PATH},
    {IDC_OPT_BROWSE1, IDS_OPT_HINT_BROWSE},      {IDC_OPT_PATH2, IDS_OPT_HINT_PATH},
    {IDC_OPT_BROWSE2, IDS_OPT_HINT_BROWSE},      {IDC_OPT_PATH3, IDS_OPT_HINT_PATH},
    {IDC_OPT_BROWSE3, IDS_OPT_HINT_BROWSE},      {IDC_OPT_STRONG, IDS_OPT_HINT_STRONG},
};

constexpr UINT kPageTitles[] = {IDS_OPT_PAGE_SYSTEM, IDS_OPT_PAGE_OPERATION, IDS_OPT_PAGE_BACKUP,
                                IDS_OPT_PAGE_SECURITY};
constexpr int kPageCount = static_cast<int>(std::size(kPageTitles));

// The page a control lies on, from its number; -1 for the tabs and the buttons below them.
int PageOfControl(int id) {
  if (id == IDC_OPT_STRONG) return 0;
  if (id >= IDC_OPT_FIRST_SYSTEM && id < IDC_OPT_FIRST_OPERATION) return 0;
  if (id >= IDC_OPT_FIRST_OPERATION && id < IDC_OPT_FIRST_BACKUP) return 1;
  if (id >= IDC_OPT_FIRST_BACKUP && id < IDC_OPT_FIRST_SECURITY) return 2;
  if (id >= IDC_OPT_FIRST_SECURITY && id <= IDC_OPT_LAST_SECURITY) return 3;
  return -1;
}

// The path edits with their browse buttons.
struct BackupPath {
  int edit;
  int browse;
  std::string OptionControls::*value;
};
constexpr BackupPath kPaths[] = {{IDC_OPT_PATH1, IDC_OPT_BROWSE1, &OptionControls::Path1},
                                 {IDC_OPT_PATH2, IDC_OPT_BROWSE2, &OptionControls::Path2},
                                 {IDC_OPT_PATH3, IDC_OPT_BROWSE3, &OptionControls::Path3}};

// The check boxes and radio buttons that stand for one value each.
struct Check {
  int control;
  bool OptionControls::*value;
};
constexpr Check kChecks[] = {
    {IDC_OPT_LASTFILE, &OptionControls::LastFile},   {IDC_OPT_CORRECT, &OptionControls::Correct},
    {IDC_OPT_CLEANCLIP, &OptionControls::CleanClip}, {IDC_OPT_REGTYPE, &OptionControls::RegType},
    {IDC_OPT_CLOSEMIN, &OptionControls::CloseMin},   {IDC_OPT_WELCOME, &OptionControls::Welcome},
    {IDC_OPT_FILL, &OptionControls::Fill},           {IDC_OPT_SHOW, &OptionControls::ShowItem},
    {IDC_OPT_BACKUP, &OptionControls::Backup},       {IDC_OPT_UPDATE, &OptionControls::Update},
    {IDC_OPT_STRONG, &OptionControls::Strong},
};

constexpr int kExistingFileRadios[] = {IDC_OPT_RENAME, IDC_OPT_OVERWRITE, IDC_OPT_ASK};

struct Macro {
  int command;
  UINT caption;
  const char* code;
};
constexpr Macro kMacros[] = {{IDM_OPT_MACRO_FILE, IDS_OPT_MACRO_FILE, "^f"},
                             {IDM_OPT_MACRO_DATE, IDS_OPT_MACRO_DATE, "^d"},
                             {IDM_OPT_MACRO_CARET, IDS_OPT_MACRO_CARET, "^^"}};

class TfrmOption;
// The dialog on screen; Ctrl+Tab reaches it through a message hook, which carries no pointer.
TfrmOption* g_shown = nullptr;

class TfrmOption final : public win::Dialog {
 public:
  TfrmOption(Settings& settings, PluginTable& plugins, const std::function<void()>& applied)
      : Dialog(IDD_OPTION), settings_(settings), plugins_(plugins), applied_(applied) {}
  ~TfrmOption() override {
    if (g_shown == this) g_shown = nullptr;
  }

 protected:
  bool OnInit() override {
    FormCreate();
    return false;
  }

  bool OnCommand(int id, int code, HWND) override {
    if (code == BN_CLICKED) {
      switch (id) {
        case IDC_OPT_APPLY: btnApplyClick(); return true;
        case IDC_OPT_HELP: ShowHelpTopic("option.htm"); return true;
        case IDC_OPT_MACROS: btnMacrosClick(); return true;
        case IDC_OPT_FILL:
        case IDC_OPT_BACKUP:
        case IDC_OPT_UPDATE:
          ApplyEnabling();
          Changed();
          return true;
        default: break;
      }
      for (const BackupPath& path : kPaths) {
        if (id == path.browse) {
          BrowseClick(path.edit);
          return true;
        }
      }
      // The links act through their labels. A press on one makes its static control send
      // STN_CLICKED, which has BN_CLICKED's value, and changes no setting.
      if (id >= IDC_OPT_INSTALL && id <= IDC_OPT_MOREPLUG) return true;
      if (PageOfControl(id) >= 0) {  // any other check box or radio button
        Changed();
        return true;
      }
    }
    if (id == IDC_OPT_PLUGINS) {
      if (code == LBN_SELCHANGE) {
        lstPluginsClick(Handle(), Item(IDC_OPT_PLUGINS));
        PluginLinksFollowSelection();
      }
      return true;
    }
    if (code == EN_CHANGE && PageOfControl(id) >= 0) {  // the edits and the hotkey box
      Changed();
      return true;
    }
    for (const Macro& macro : kMacros) {
      if (id == macro.command && code == 0) {
        mnuMacroClick(macro.code);
        return true;
      }
    }
    return false;
  }

  void OnOK() override {
    btnApplyClick();
    End(IDOK);
  }

  INT_PTR OnMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) override {
    if (message != WM_NOTIFY) return 0;
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    LRESULT result = 0;
    for (win::TUpDownEdit* box : {&udUndo_, &udHistory_, &udDays_}) {
      if (box->HandleNotify(header, result)) {
        handled = true;
        return result;
      }
    }
    if (header.idFrom == IDC_OPT_PAGES) {
      HWND tabs = Item(IDC_OPT_PAGES);
      if (header.code == TCN_SELCHANGE) ShowPage(TabCtrl_GetCurSel(tabs), false);
      // Button tabs move only their focus mark with the Left and Right keys (so Wine's do); the
      // page follows the mark, as it does on ordinary tabs.
      const int focused = TabCtrl_GetCurFocus(tabs);
      if (header.code == TCN_FOCUSCHANGE && focused >= 0 && focused != TabCtrl_GetCurSel(tabs)) {
        ShowPage(focused, false);
      }
    }
    return 0;
  }

 private:
  void FormCreate() {
    CenterOnScreen();
    HWND tabs = Item(IDC_OPT_PAGES);
    for (int i = 0; i < kPageCount; ++i) {
      std::string title = win::LoadText(kPageTitles[i]);
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = title.data();
      TabCtrl_InsertItem(tabs, i, &item);
    }
    for (const Hint& hint : kHints) win::AddHint(Item(hint.control), win::LoadText(hint.text));
    // The plug-in links act on the table at once, whatever closes the dialog later.
    HWND list = Item(IDC_OPT_PLUGINS);
    pluginLinks_[0].Attach(Item(IDC_OPT_INSTALL), [this, list] {
      btnInstallClick(Handle(), list, plugins_, settings_.LastDir);
    });
    pluginLinks_[1].Attach(Item(IDC_OPT_UNINSTALL), [this, list] {
      btnUninstallClick(Handle(), list, plugins_);
      PluginLinksFollowSelection();
    });
    pluginLinks_[2].Attach(Item(IDC_OPT_CONFIG),
                           [this, list] { btnConfigClick(Handle(), list, plugins_); });
    pluginLinks_[3].Attach(Item(IDC_OPT_ACTIVE),
                           [this, list] { btnActiveClick(Handle(), list, plugins_); });
    FillPluginList(Handle(), list, plugins_);
    PluginLinksFollowSelection();
    SetItemText(IDC_OPT_MOREPLUG, PluginPageAddress(settings_));
    btnMorePlug_.Attach(Item(IDC_OPT_MOREPLUG), PluginPageAddress(settings_),
                        win::LoadText(IDS_OPT_HINT_MOREPLUG));

    const OptionControls controls = ControlsFromSettings(settings_);
    for (const Check& check : kChecks) SetChecked(check.control, controls.*check.value);
    SetChecked(IDC_OPT_EDIT, !controls.ShowItem);
    for (int i = 0; i < 3; ++i) {
      SetChecked(kExistingFileRadios[i], static_cast<int>(controls.ExistingFile) == i);
    }
    udUndo_.Attach(Item(IDC_OPT_UNDO), kUndoRange.Min, kUndoRange.Max, controls.Undo);
    udHistory_.Attach(Item(IDC_OPT_HISTORY), kHistoryRange.Min, kHistoryRange.Max,
                      controls.History);
    udDays_.Attach(Item(IDC_OPT_DAYS), kDaysRange.Min, kDaysRange.Max, controls.Days);
    for (win::TUpDownEdit* box : {&udUndo_, &udHistory_, &udDays_}) {
      box->OnChanged = [this] { Changed(); };
    }
    // A key typed without Ctrl or Alt becomes Ctrl+Alt and the key (FillHotkeyOfControlWord
    // holds the same rule for a word the box was given).
    ::SendMessageA(Item(IDC_OPT_HOTKEY), HKM_SETRULES, HKCOMB_NONE | HKCOMB_S,
                   MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    ::SendMessageA(Item(IDC_OPT_HOTKEY), HKM_SETHOTKEY,
                   HotkeyControlWord(controls.FillSys, controls.FillMain), 0);
    SetItemText(IDC_OPT_FILENAME, controls.Filename);
    for (const BackupPath& path : kPaths) SetItemText(path.edit, controls.*path.value);
    ApplyEnabling();

    ShowPage(0, false);
    EnableItem(IDC_OPT_APPLY, false);
    FocusItem(IDC_OPT_LASTFILE);

    g_shown = this;
    ctrlTab_.reset(
        ::SetWindowsHookExA(WH_GETMESSAGE, CtrlTabHook, nullptr, ::GetCurrentThreadId()));
  }

  OptionControls ReadControls() const {
    OptionControls controls;
    for (const Check& check : kChecks) controls.*check.value = IsChecked(check.control);
    for (int i = 0; i < 3; ++i) {
      if (IsChecked(kExistingFileRadios[i])) {
        controls.ExistingFile = static_cast<ExistingFileChoice>(i);
      }
    }
    controls.Undo = udUndo_.Position();
    controls.History = udHistory_.Position();
    controls.Days = udDays_.Position();
    const auto word =
        static_cast<std::uint16_t>(::SendMessageA(Item(IDC_OPT_HOTKEY), HKM_GETHOTKEY, 0, 0));
    const FillHotkey hotkey = FillHotkeyOfControlWord(word);
    controls.FillSys = hotkey.FillSys;
    controls.FillMain = hotkey.FillMain;
    controls.Filename = ItemText(IDC_OPT_FILENAME);
    for (const BackupPath& path : kPaths) controls.*path.value = ItemText(path.edit);
    return controls;
  }

  void ApplyEnabling() {
    const OptionEnabling on = EnablingOf(ReadControls());
    EnableItem(IDC_OPT_HOTKEY_LABEL, on.Hotkey);
    EnableItem(IDC_OPT_HOTKEY, on.Hotkey);
    for (int id : {IDC_OPT_EXISTS_GROUP, IDC_OPT_RENAME, IDC_OPT_OVERWRITE, IDC_OPT_ASK,
                   IDC_OPT_PATHS_GROUP}) {
      EnableItem(id, on.BackupPlaces);
    }
    for (const BackupPath& path : kPaths) {
      EnableItem(path.edit, on.BackupPlaces);
      EnableItem(path.browse, on.BackupPlaces);
    }
    EnableItem(IDC_OPT_DAYS_LABEL, on.Days);
    udDays_.Enable(on.Days);
  }

  void Changed() { EnableItem(IDC_OPT_APPLY, true); }

  // Uninstall, Configure and Initialize act on the selected plug-in: they are offered only while
  // one is selected. A link that goes off while it has the keyboard hands it to the list.
  void PluginLinksFollowSelection() {
    const bool selected = ::SendMessageA(Item(IDC_OPT_PLUGINS), LB_GETCURSEL, 0, 0) >= 0;
    const HWND focus = ::GetFocus();
    for (int id : {IDC_OPT_UNINSTALL, IDC_OPT_CONFIG, IDC_OPT_ACTIVE}) {
      if (!selected && focus == Item(id)) FocusItem(IDC_OPT_PLUGINS);
      EnableItem(id, selected);
    }
  }

  void btnApplyClick() {
    SettingsFromControls(ReadControls(), settings_);
    SaveSettings(settings_);
    if (applied_) applied_();
    // A disabled button keeps no focus: the keyboard goes on from "OK".
    if (::GetFocus() == Item(IDC_OPT_APPLY)) FocusItem(IDOK);
    EnableItem(IDC_OPT_APPLY, false);
  }

  void BrowseClick(int edit) {
    std::string folder;
    if (!SelectFolder("", "", folder)) return;
    Changed();
    SetItemText(edit, BackupFolderPath(folder));
  }

  void btnMacrosClick() {
    win::UniqueMenu menu(::CreatePopupMenu());
    for (const Macro& macro : kMacros) {
      ::AppendMenuA(menu.get(), MF_STRING, macro.command,
                    win::UiText(win::LoadText(macro.caption)).c_str());
    }
    POINT p{};
    ::GetCursorPos(&p);
    ::TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, Handle(), nullptr);
  }

  // As in the fill dialog: the code goes after the selection and is selected.
  void mnuMacroClick(const char* code) { InsertAfterSelection(IDC_OPT_FILENAME, code, true); }

  // Shows page and hides the others' controls. When the keyboard was on a control of the page
  // that goes, it moves to the first control of the new one.
  void ShowPage(int page, bool moveFocus) {
    TabCtrl_SetCurSel(Item(IDC_OPT_PAGES), page);
    // The arrow keys on the tabs go on from the page shown.
    TabCtrl_SetCurFocus(Item(IDC_OPT_PAGES), page);
    HWND focus = ::GetFocus();
    const bool focusOnPage = focus != nullptr && PageOfControl(::GetDlgCtrlID(focus)) >= 0;
    HWND first = nullptr;
    for (HWND child = ::GetWindow(Handle(), GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      int id = ::GetDlgCtrlID(child);
      // A number box's arrows go with their edit.
      char kind[32] = {};
      ::GetClassNameA(child, kind, sizeof kind);
      if (lstrcmpiA(kind, UPDOWN_CLASSA) == 0) {
        id = ::GetDlgCtrlID(reinterpret_cast<HWND>(::SendMessageA(child, UDM_GETBUDDY, 0, 0)));
      }
      const int on = PageOfControl(id);
      if (on < 0) continue;
      ::ShowWindow(child, on == page ? SW_SHOWNA : SW_HIDE);
      const LONG style = ::GetWindowLongA(child, GWL_STYLE);
      if (first == nullptr && on == page && (style & WS_TABSTOP) && !(style & WS_DISABLED)) {
        first = child;
      }
    }
    if (moveFocus && focusOnPage && first != nullptr) {
      ::SendMessageA(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
  }

  void NextPage(int step) {
    const int current = TabCtrl_GetCurSel(Item(IDC_OPT_PAGES));
    ShowPage((current + step + kPageCount) % kPageCount, true);
  }

  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages wherever the keyboard is in the dialog.
  static LRESULT CALLBACK CtrlTabHook(int code, WPARAM removed, LPARAM data) {
    auto* msg = reinterpret_cast<MSG*>(data);
    if (code == HC_ACTION && removed == PM_REMOVE && g_shown != nullptr &&
        msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ::GetKeyState(VK_CONTROL) < 0 &&
        (msg->hwnd == g_shown->Handle() || ::IsChild(g_shown->Handle(), msg->hwnd))) {
      g_shown->NextPage(::GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
      msg->message = WM_NULL;
    }
    return ::CallNextHookEx(nullptr, code, removed, data);
  }

  Settings& settings_;
  PluginTable& plugins_;
  const std::function<void()>& applied_;
  win::TUpDownEdit udUndo_;
  win::TUpDownEdit udHistory_;
  win::TUpDownEdit udDays_;
  win::LinkLabel btnMorePlug_;
  std::array<win::LinkLabel, 4> pluginLinks_;
  win::UniqueHook ctrlTab_;
};

}  // namespace

bool ShowOptionDialog(HWND owner, Settings& settings, PluginTable& plugins,
                      const std::function<void()>& applied) {
  INITCOMMONCONTROLSEX classes{
      sizeof classes, ICC_HOTKEY_CLASS | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&classes);
  TfrmOption dialog(settings, plugins, applied);
  return dialog.RunModal(owner) == IDOK;
}

}  // namespace kvl
