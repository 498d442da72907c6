#include "app/main_window.h"

#include <shellapi.h>

#include <algorithm>

#include "about/about_box.h"
#include "app/welcome_dialog.h"
#include "core/burn.h"
#include "core/cost_fit.h"
#include "core/dates.h"
#include "lifecycle/backup.h"
#include "lifecycle/open_dialog.h"
#include "lifecycle/user_dialogs.h"
#include "plugins/plugin_windows.h"
#include "settings/generator_launch.h"
#include "settings/path_text.h"
#include "settings/shared_utils.h"
#include "skins/menu_icons.h"
#include "skins/skin_art.h"
#include "skins/skin_picker.h"
#include "update/update_dialog.h"
#include "win/file_dialogs.h"
#include "win/resource_ids.h"
#include "win/shell.h"
#include "win/string_ids.h"
#include "win/text_resources.h"
#include "win/ui_text.h"

namespace kvl {
namespace {

using skins::Field;
using skins::Hotspot;

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimerInterval = 100;
constexpr UINT kTrayId = 1;
constexpr int kRootImage = 8;

// The hotspot a click lands on, in the order of the skin's Buttons keys, with what it runs.
// btnUser has no key: it keeps a place of its own.
struct HotspotAction {
  Hotspot hotspot;
  Action action;
};
constexpr HotspotAction kHotspotActions[] = {
    {Hotspot::Find, Action::Find},     {Hotspot::New, Action::New},
    {Hotspot::Open, Action::Open},     {Hotspot::Save, Action::Save},
    {Hotspot::Saveas, Action::Saveas}, {Hotspot::CloseFile, Action::Close},
    {Hotspot::Quit, Action::Quit},     {Hotspot::Undo, Action::Undo},
    {Hotspot::Redo, Action::Redo},     {Hotspot::Copy, Action::Copy},
    {Hotspot::Add, Action::Insert},    {Hotspot::Edit, Action::Edit},
    {Hotspot::Del, Action::Delete},    {Hotspot::Report, Action::Report},
    {Hotspot::Clear, Action::Clear},   {Hotspot::Mintor, Action::Mintor},
    {Hotspot::Option, Action::Option}, {Hotspot::Check, Action::Security},
    {Hotspot::Skin, Action::Skin},     {Hotspot::Help, Action::Content},
    {Hotspot::About, Action::About},
};
// Hotspot numbers past the skin's: btnUser.
constexpr int kUserHotspot = static_cast<int>(skins::kHotspotCount);
constexpr RECT kUserHotspotRect = {288, 56, 288 + 42, 56 + 12};

TfrmMain* FromWindow(HWND hwnd) {
  return reinterpret_cast<TfrmMain*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

}  // namespace

TfrmMain::TfrmMain(Settings& settings, std::vector<std::string> arguments)
    : settings_(settings),
      arguments_(std::move(arguments)),
      fs_(SystemFileSystem()),
      session_(settings, *this, fs_, SystemRandom()) {
  session_.SetFormatMemory(&formats_);
  session_.SetCostFitter(MachineStrongCosts);
}

TfrmMain::~TfrmMain() {
  RemoveTrayIcon();
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

bool TfrmMain::Create(HINSTANCE instance) {
  instance_ = instance;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Procedure;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(MAINICON));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.lpszClassName = kClassName;
  ::RegisterClassExA(&wc);
  hwnd_ = ::CreateWindowExA(WS_EX_APPWINDOW | WS_EX_ACCEPTFILES, kClassName,
                            win::UiText(win::LoadText(IDS_APP_TITLE)).c_str(),
                            WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, 0, 800,
                            600, nullptr, nullptr, instance, this);
  return hwnd_ != nullptr;
}

void TfrmMain::Show() {
  ::ShowWindow(hwnd_, SW_SHOW);
  ::UpdateWindow(hwnd_);
  // FormShow
  if (::IsIconic(hwnd_)) {
    ::ShowWindow(hwnd_, SW_RESTORE);
    ::SetForegroundWindow(hwnd_);
  }
  ::SetTimer(hwnd_, kTimer1, kTimerInterval, nullptr);
  ::SetTimer(hwnd_, kFollowTimer, kFollowMs, nullptr);
}

LRESULT CALLBACK TfrmMain::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TfrmMain* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<TfrmMain*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = FromWindow(hwnd);
  }
  if (self == nullptr) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  try {
    return self->Dispatch(message, wParam, lParam);
  } catch (const std::exception& e) {
    ::MessageBoxA(hwnd, win::UiText(e.what()).c_str(), "Korvale", MB_OK | MB_ICONERROR);
  }
  return 0;
}

LRESULT TfrmMain::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: FormCreate(); return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kFirstActionCommand && id < kFirstActionCommand + static_cast<int>(kActionCount)) {
        Execute(static_cast<Action>(id - kFirstActionCommand));
        return 0;
      }
      if (id == IDC_TXT_PASS && HIWORD(wParam) == EN_SETFOCUS) {
        MaskPassword(false);  // the user asked to see it
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == tree_ && header->code == TVN_SELCHANGEDA) {
        tvPassListChange();
        return 0;
      }
      if (header->hwndFrom == tree_ && header->code == NM_DBLCLK) {
        tvPassListDblClick();
        return 1;
      }
      if (header->hwndFrom == tree_ && header->code == TVN_KEYDOWN &&
          reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey == VK_RETURN) {
        tvPassListDblClick();
        return 1;
      }
      break;
    }
    case WM_MEASUREITEM:
      if (skins::MeasureMenuIcon(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam), MenuIconSlot)) {
        return TRUE;
      }
      break;
    case WM_DRAWITEM:
      if (skins::DrawMenuIcon(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), skin_.Icons(),
                              MenuIconSlot)) {
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      const HWND control = reinterpret_cast<HWND>(lParam);
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i] == control && fieldBrushes_[i]) {
          const auto dc = reinterpret_cast<HDC>(wParam);
          ::SetBkColor(dc, skin_.FieldColor(static_cast<Field>(i)));
          ::SetTextColor(dc, skin_.WindowFontColor());
          return reinterpret_cast<LRESULT>(fieldBrushes_[i].get());
        }
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const int hotspot = message == WM_LBUTTONDOWN ? HotspotAt(p) : -1;
      if (hotspot >= 0) {
        pressedHotspot_ = hotspot;
      } else {
        dragging_ = true;
        dragStart_ = p;
      }
      ::SetCapture(hwnd_);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        RECT r{};
        ::GetWindowRect(hwnd_, &r);
        ::SetWindowPos(hwnd_, nullptr, r.left + p.x - dragStart_.x, r.top + p.y - dragStart_.y, 0,
                       0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      dragging_ = false;
      ::ReleaseCapture();
      const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const int pressed = std::exchange(pressedHotspot_, -1);
      if (message == WM_LBUTTONUP && pressed >= 0 && HotspotAt(p) == pressed) RunHotspot(pressed);
      if (message == WM_RBUTTONUP) break;  // the default handling asks for the popup menu
      return 0;
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == tree_) {
        POINT p{};
        ::GetCursorPos(&p);
        ::TrackPopupMenu(treeMenu_.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd_,
                         nullptr);
        return 0;
      }
      if (reinterpret_cast<HWND>(wParam) == hwnd_) {
        PopupMainMenu();
        return 0;
      }
      break;
    case WM_TIMER:
      if (wParam == kTimer1) Timer1Timer();
      if (wParam == kClipboardTimer) RemoveCopiedSecret();
      if (wParam == kFollowTimer) FollowFile();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FollowFile();
      break;
    case WM_HOTKEY: FillHotkeyPressed(static_cast<int>(wParam)); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: GoToTray(); return 0;
        case SC_CLOSE:
          if (settings_.CloseMin) {
            GoToTray();
          } else {
            Execute(Action::Quit);
          }
          return 0;
        default: break;
      }
      break;
    case WM_CLOSE: Execute(Action::Quit); return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) GoToTray();
      return 0;
    case WM_WINDOWPOSCHANGED:
      if (::IsIconic(hwnd_)) GoToTray();
      break;
    case kTrayMessage:
      if (wParam == kTrayId && lParam == WM_LBUTTONDOWN) RestoreFromTray();
      if (wParam == kTrayId && lParam == WM_RBUTTONDOWN) PopupMainMenu();
      break;
    case WM_DROPFILES: OpenDroppedFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_QUERYENDSESSION:
      if (!session_.QueryEndSession()) return FALSE;
      SaveSettings(settings_);
      return TRUE;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: break;
  }
  return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

// FormCreate
void TfrmMain::FormCreate() {
  AddTrayIcon();
  SetAppWindow(hwnd_);

  const DWORD fieldStyle = WS_CHILD | ES_AUTOHSCROLL | ES_READONLY;
  constexpr int kFieldIds[] = {IDC_TXT_TITLE, IDC_TXT_NAME,    IDC_TXT_PASS,
                               IDC_TXT_DATE,  IDC_TXT_COMMENT, IDC_TXT_FIND};
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const DWORD style =
        kFieldIds[i] == IDC_TXT_FIND ? (WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL) : fieldStyle;
    fields_[i] = ::CreateWindowExA(0, "EDIT", "", style, 0, 0, 0, 0, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFieldIds[i])),
                                   instance_, nullptr);
  }
  ::SendMessageA(fields_[2], EM_SETPASSWORDCHAR, '*', 0);
  tree_ = ::CreateWindowExA(0, WC_TREEVIEWA, "",
                            WS_CHILD | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                                TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                            0, 0, 0, 0, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_MAIN_TREE)), instance_,
                            nullptr);
  TreeView_SetIndent(tree_, 19);
  tips_ = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                            hwnd_, nullptr, instance_, nullptr);

  // The document starts closed: no items, document and item actions off.
  enabled_.fill(true);
  InsertRootNode(win::LoadText(IDS_NO_FILES_OPENED));
  session_.CloseDocument();

  LoadSettings(settings_);
  pluginLoader_ = MakePluginLoader(settings_.ProgramFolder);
  plugins_ = std::make_unique<PluginTable>(settings_.Plugins, *pluginLoader_);
  session_.ApplyUndoLimit(settings_.UndoStep);
  ApplySkin();
  mainMenu_.reset(BuildMainMenu());
  // mnuTV
  treeMenu_.reset(::CreatePopupMenu());
  for (Action a : {Action::Copy, Action::Insert, Action::Edit, Action::Delete, Action::Report,
                   Action::CopyUser, Action::CopyPass, Action::Clear}) {
    if (a == Action::Edit || a == Action::CopyUser || a == Action::Clear) {
      ::AppendMenuA(treeMenu_.get(), MF_SEPARATOR, 0, nullptr);
    }
    AppendAction(treeMenu_.get(), a);
  }

  ShowMenuIcons();

  std::vector<ACCEL> keys;
  for (const ActionInfo& info : kActions) {
    if (info.key == 0) continue;
    BYTE flags = FVIRTKEY;
    if (info.modifiers & kCtrl) flags |= FCONTROL;
    if (info.modifiers & kAlt) flags |= FALT;
    keys.push_back({flags, info.key, static_cast<WORD>(CommandOf(info.action))});
  }
  accelerators_.reset(::CreateAcceleratorTableA(keys.data(), static_cast<int>(keys.size())));

  const SIZE size = skin_.PictureSize();
  ::SetWindowPos(hwnd_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  SaveSettings(settings_);
  SetGeneratorPath(settings_.ProgramFolder + "\\Mintor.exe");
}

void TfrmMain::ApplySkin() {
  // Loading frees the old skin's fonts and icons: the controls get the new ones before anything
  // (the window's size or shape) can make them draw.
  skin_.Load(settings_.SkinsFolder, settings_.SkinName);
  for (HWND field : fields_) {
    ::SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(skin_.WindowFont()), TRUE);
  }
  TreeView_SetImageList(tree_, skin_.Icons(), TVSIL_NORMAL);
  ::SendMessageA(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(skin_.TreeFont()), TRUE);

  const SIZE size = skin_.PictureSize();
  ::SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
  // No region (a picture without a transparent pixel) gives back the plain rectangle.
  win::UniqueRegion region = skin_.CopyRegion();
  if (::SetWindowRgn(hwnd_, region.get(), TRUE)) region.release();

  PlaceControl(tree_, skin_.TreeRect());
  TreeView_SetBkColor(tree_, skin_.TreeColor());
  TreeView_SetTextColor(tree_, skin_.TreeFontColor());

  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fieldBrushes_[i].reset(::CreateSolidBrush(skin_.FieldColor(static_cast<Field>(i))));
  }
  PlaceControl(fields_[5], skin_.FieldRect(Field::Find));
  itemFieldsShown_.reset();  // placed anew from this skin
  EnableItemActions(Enabled(Action::Edit) && TreeView_GetSelection(tree_) != root_);
  AddHotspotTips();
  ::InvalidateRect(hwnd_, nullptr, TRUE);
  ::InvalidateRect(tree_, nullptr, TRUE);
}

int TfrmMain::MenuIconSlot(UINT command) {
  const int index = static_cast<int>(command) - kFirstActionCommand;
  if (index < 0 || index >= static_cast<int>(kActionCount)) return -1;
  return kActions[static_cast<std::size_t>(index)].icon;
}

void TfrmMain::ShowMenuIcons() {
  for (HMENU menu : {mainMenu_.get(), treeMenu_.get()}) {
    if (menu) skins::AttachMenuIcons(menu, MenuIconSlot);
  }
}

void TfrmMain::PlaceControl(HWND control, const skins::SkinRect& rect) {
  if (!rect.Visible()) {
    ::ShowWindow(control, SW_HIDE);
    return;
  }
  ::SetWindowPos(control, nullptr, rect.Left, rect.Top, rect.Width, rect.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(control, SW_SHOW);
}

void TfrmMain::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd_, &ps);
  win::UniqueMemoryDc memory(::CreateCompatibleDC(dc));
  HGDIOBJ old = ::SelectObject(memory.get(), skin_.Picture());
  const SIZE size = skin_.PictureSize();
  ::BitBlt(dc, 0, 0, size.cx, size.cy, memory.get(), 0, 0, SRCCOPY);
  ::SelectObject(memory.get(), old);
  ::EndPaint(hwnd_, &ps);
}

// --- Actions -------------------------------------------------------------------------------

void TfrmMain::SetEnabled(Action action, bool on) {
  enabled_[static_cast<std::size_t>(action)] = on;
  for (HMENU menu : {mainMenu_.get(), treeMenu_.get()}) {
    if (menu)
      ::EnableMenuItem(menu, CommandOf(action), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  }
}

void TfrmMain::EnableDocumentActions(bool on) {
  for (Action a : kDocumentActions) SetEnabled(a, on);
  if (!session_.CurrentFile().empty()) settings_.LastFile = session_.CurrentFile();
}

void TfrmMain::Execute(Action action) {
  if (!Enabled(action)) return;
  switch (action) {
    case Action::Open: actOpenExecute(); break;
    case Action::New: actNewExecute(); break;
    case Action::User: actUserExecute(); break;
    case Action::Mintor: StartGenerator(hwnd_); break;
    case Action::Insert: actInsertExecute(); break;
    case Action::Edit: actEditExecute(); break;
    case Action::Delete: actDeleteExecute(); break;
    case Action::Clear: actClearExecute(); break;
    case Action::Find: actFindExecute(); break;
    case Action::CopyUser:
    case Action::CopyPass: CopyItemText(action); break;
    case Action::Copy: actCopyExecute(); break;
    case Action::Security: actSecurityExecute(); break;
    case Action::Report: actReportExecute(); break;
    case Action::Save: session_.Save(); break;
    case Action::Saveas: session_.SaveAs(); break;
    case Action::Close: session_.CloseDocument(); break;
    case Action::Quit: actQuitExecute(); break;
    case Action::Option: actOptionExecute(); break;
    case Action::Undo:
      if (session_.Undo()) RebuildTree();
      break;
    case Action::Redo:
      if (session_.Redo()) RebuildTree();
      break;
    case Action::Content: ShowHelpTopic("intro.htm"); break;
    case Action::MakerWeb: win::ShellOpen(settings_.MakerSite); break;
    case Action::KVLWeb: win::ShellOpen(settings_.MakerSite + "/redirect/kvl.htm"); break;
    case Action::Skin:
      skins::ShowSkinPicker(hwnd_, settings_,
                            {[this] { ApplySkin(); }, [this] { SaveSettings(settings_); }});
      break;
    case Action::MoreSkin: win::ShellOpen(skins::MoreSkinsAddress(settings_)); break;
    case Action::Mail: win::ShellOpen("mailto:" + settings_.SupportMail); break;
    case Action::Update: update::ShowUpdateDialog(hwnd_, settings_.MakerSite); break;
    case Action::About:
      about::ShowKorvaleAbout(hwnd_, settings_.MakerSite, "mailto:" + settings_.SupportMail);
      break;
    default:
      // The other actions arrive with their own windows.
      break;
  }
}

void TfrmMain::UndoStacksChanged(bool canUndo, bool canRedo) {
  SetEnabled(Action::Undo, canUndo);
  SetEnabled(Action::Redo, canRedo);
}

void TfrmMain::actOpenExecute() {
  if (auto file = win::ChooseOpenFile(hwnd_, win::LoadText(IDS_OPEN_DIALOG_TITLE),
                                      win::LoadText(IDS_FILTER_OPEN))) {
    session_.OpenDocument(*file, Today() + 0.5);
  }
}

void TfrmMain::InsertRootNode(const std::string& text) {
  win::UiText shown(text);
  TVINSERTSTRUCTA root{};
  root.hParent = TVI_ROOT;
  root.hInsertAfter = TVI_LAST;
  root.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  root.item.pszText = shown.data();
  root.item.iImage = root.item.iSelectedImage = kRootImage;
  root_ = TreeView_InsertItem(tree_, &root);
}

void TfrmMain::actNewExecute() {
  UserData data;
  data.Name = WindowsUserName();
  data.NeedCheck = settings_.AutoCheck;  // the option promises exactly this
  data.Strong = settings_.StrongNew;
  if (!ShowNewDialog(hwnd_, data)) return;
  session_.NewDocument(data.Name, data.Password, data.Hint, data.NeedCheck,
                       data.Strong ? DocumentFormat::kStrong : DocumentFormat::kClassic);
  Burn(data.Password);
}

void TfrmMain::actUserExecute() {
  TPassList& doc = session_.Document();
  UserData data{doc.UserName, doc.MasterPassword, doc.PassHint, doc.NeedCheck};
  if (ShowUserDialog(hwnd_, data)) {
    BeginChange();
    doc.UserName = data.Name;
    AssignSecret(doc.MasterPassword, data.Password);
    doc.PassHint = data.Hint;
    doc.NeedCheck = data.NeedCheck;
    // Only the document node's caption changes: the selection and the item nodes stay.
    SetRootCaption(DocumentNodeText());
  }
  Burn(data.Password);
}

void TfrmMain::actQuitExecute() {
  if (!session_.BeginQuit()) return;
  UnregisterFillHotkey();
  RemoveTrayIcon();
  plugins_->ReleaseAll();
  SaveSettings(settings_);
  RemoveCopiedSecret();
  if (settings_.CleanClip && ::OpenClipboard(hwnd_)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
  ::DestroyWindow(hwnd_);
}

// --- Start-up ------------------------------------------------------------------------------

void TfrmMain::Timer1Timer() {
  ::KillTimer(hwnd_, kTimer1);
  if (!startupPending_) return;
  ::UpdateWindow(hwnd_);
  startupPending_ = false;

  RegisterFillHotkey();
  ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  {
    WindowPluginUi ui(hwnd_);
    plugins_->LoadAll(ui, reinterpret_cast<std::uintptr_t>(hwnd_));
  }

  if (!arguments_.empty()) {
    // Every argument together is one path, so an unquoted path with blanks arrives whole.
    std::string path;
    for (const std::string& a : arguments_) path += (path.empty() ? "" : " ") + a;
    if (fs_.FileExists(path)) {
      session_.OpenDocument(path, Today() + 0.5);
      return;
    }
    win::ShowMessage(::GetDesktopWindow(), IDS_BAD_ARGUMENTS, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONINFORMATION);
  }
  if (settings_.AutoLoad && !settings_.LastFile.empty() && fs_.FileExists(settings_.LastFile)) {
    session_.OpenDocument(settings_.LastFile, Today() + 0.5);
    return;
  }
  if (settings_.ShowWelcome) {
    switch (RunWelcomeDialog()) {
      case 1: Execute(Action::New); break;
      case 2: Execute(Action::Open); break;
      default: break;
    }
  }
}

int TfrmMain::RunWelcomeDialog() {
  return kvl::RunWelcomeDialog(hwnd_, skin_.Icons(), settings_.ShowWelcome);
}

// --- Hotspots ------------------------------------------------------------------------------

int TfrmMain::HotspotAt(POINT p) const {
  for (std::size_t i = 0; i < skins::kHotspotCount; ++i) {
    const skins::SkinRect& r = skin_.HotspotRect(static_cast<Hotspot>(i));
    if (r.Visible() && p.x >= r.Left && p.x < r.Left + r.Width && p.y >= r.Top &&
        p.y < r.Top + r.Height) {
      return static_cast<int>(i);
    }
  }
  if (::PtInRect(&kUserHotspotRect, p)) return kUserHotspot;
  return -1;
}

void TfrmMain::RunHotspot(int hotspot) {
  if (hotspot == kUserHotspot) {
    Execute(Action::User);
    return;
  }
  switch (static_cast<Hotspot>(hotspot)) {
    case Hotspot::Min: ::SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0); return;
    case Hotspot::Close: ::SendMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0); return;
    case Hotspot::Sys: PopupMainMenu(); return;
    default: break;
  }
  for (const HotspotAction& h : kHotspotActions) {
    if (static_cast<int>(h.hotspot) == hotspot) Execute(h.action);
  }
}

void TfrmMain::AddHotspotTips() {
  // Old tools go first: a new skin places the hotspots anew.
  while (::SendMessageA(tips_, TTM_GETTOOLCOUNT, 0, 0) > 0) {
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    ::SendMessageA(tips_, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageA(tips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  for (std::size_t i = 0; i < skins::kHotspotCount; ++i) {
    const auto hotspot = static_cast<Hotspot>(i);
    const skins::SkinRect& r = skin_.HotspotRect(hotspot);
    if (!r.Visible()) continue;
    std::string hint;
    if (hotspot == Hotspot::Min) hint = win::LoadText(IDS_HINT_MINIMIZE);
    if (hotspot == Hotspot::Close) hint = win::LoadText(IDS_HINT_CLOSE);
    if (hotspot == Hotspot::Sys) hint = win::LoadText(IDS_HINT_SYSTEM_MENU);
    for (const HotspotAction& h : kHotspotActions) {
      if (h.hotspot == hotspot) hint = InfoOf(h.action).hint;
    }
    win::UiText shown(hint);
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = i + 1;
    tool.rect = {r.Left, r.Top, r.Left + r.Width, r.Top + r.Height};
    tool.lpszText = shown.data();
    ::SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// --- Tray ----------------------------------------------------------------------------------

void TfrmMain::AddTrayIcon() {
  if (trayIcon_) return;
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd_;
  data.uID = kTrayId;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = ::LoadIconA(instance_, MAKEINTRESOURCEA(MAINICON));
  const win::UiText tip(ShortText(win::LoadText(IDS_APP_TITLE), sizeof data.szTip - 1));
  tip.view().copy(data.szTip, sizeof data.szTip - 1);
  trayIcon_ = ::Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
}

void TfrmMain::RemoveTrayIcon() {
  if (!trayIcon_) return;
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd_;
  data.uID = kTrayId;
  ::Shell_NotifyIconA(NIM_DELETE, &data);
  trayIcon_ = false;
}

void TfrmMain::GoToTray() {
  ::ShowWindow(hwnd_, SW_HIDE);
  ShowAppWindow(false);
}

void TfrmMain::RestoreFromTray() {
  ::ShowWindow(hwnd_, SW_SHOW);
  if (::IsIconic(hwnd_)) ::ShowWindow(hwnd_, SW_RESTORE);
  ::SetForegroundWindow(hwnd_);
}

// Menus show an action with its shortcut and in its current state; SetEnabled keeps the state.
void TfrmMain::AppendAction(HMENU menu, Action action) {
  ::AppendMenuA(menu, MF_STRING | (Enabled(action) ? 0 : MF_GRAYED), CommandOf(action),
                win::UiText(MenuCaption(InfoOf(action))).c_str());
}

HMENU TfrmMain::BuildMainMenu() {
  auto add = [this](HMENU menu, Action a) { AppendAction(menu, a); };
  auto separator = [](HMENU menu) { ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); };
  auto sub = [](HMENU menu, HMENU child, const char* caption) {
    ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(child), win::UiText(caption).c_str());
  };

  HMENU main = ::CreatePopupMenu();
  add(main, Action::About);
  separator(main);
  HMENU file = ::CreatePopupMenu();
  for (Action a : {Action::New, Action::Open, Action::Close}) add(file, a);
  separator(file);
  for (Action a : {Action::Save, Action::Saveas, Action::User}) add(file, a);
  sub(main, file, "&File");
  HMENU items = ::CreatePopupMenu();
  add(items, Action::Undo);
  add(items, Action::Redo);
  separator(items);
  add(items, Action::Copy);
  add(items, Action::Insert);
  separator(items);
  add(items, Action::Edit);
  add(items, Action::Delete);
  add(items, Action::Report);
  separator(items);
  add(items, Action::Clear);
  sub(main, items, "&Password");
  HMENU tools = ::CreatePopupMenu();
  add(tools, Action::Mintor);
  add(tools, Action::Security);
  separator(tools);
  add(tools, Action::Option);
  sub(main, tools, "&Tools");
  HMENU skin = ::CreatePopupMenu();
  add(skin, Action::Skin);
  add(skin, Action::MoreSkin);
  sub(main, skin, "&Skin");
  HMENU help = ::CreatePopupMenu();
  add(help, Action::Content);
  HMENU web = ::CreatePopupMenu();
  add(web, Action::MakerWeb);
  add(web, Action::KVLWeb);
  separator(web);
  add(web, Action::Mail);
  sub(help, web, "&Network resources");
  separator(help);
  add(help, Action::Update);
  sub(main, help, "&Help");
  separator(main);
  add(main, Action::Quit);
  return main;
}

void TfrmMain::PopupMainMenu() {
  POINT p{};
  ::GetCursorPos(&p);
  ::SetForegroundWindow(hwnd_);
  ::TrackPopupMenu(mainMenu_.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0, hwnd_, nullptr);
  ::PostMessageA(hwnd_, WM_NULL, 0, 0);
}

// --- Dropped files -------------------------------------------------------------------------

void TfrmMain::OpenDroppedFiles(HDROP drop) {
  const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  std::string path;
  if (count == 1) {
    // Sized as the system says: a path in UTF-8 takes up to three bytes a character.
    std::string name(::DragQueryFileA(drop, 0, nullptr, 0) + 1, '\0');
    name.resize(::DragQueryFileA(drop, 0, name.data(), static_cast<UINT>(name.size())));
    path = win::FromUi(name);
  }
  ::DragFinish(drop);
  if (count != 1) {
    win::ShowMessage(::GetDesktopWindow(), IDS_DROP_MULTIPLE, IDS_CAPTION_HINT,
                     MB_OK | MB_ICONINFORMATION);
    return;
  }
  const DWORD attributes = ::GetFileAttributesA(win::UiText(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    win::ShowMessage(::GetDesktopWindow(), IDS_DROP_FOLDER, IDS_CAPTION_HINT,
                     MB_OK | MB_ICONINFORMATION, path.c_str());
    return;
  }
  session_.OpenDocument(path, Today() + 0.5);
}

// --- Questions of the document session ------------------------------------------------------

SaveAnswer TfrmMain::AskSaveChanges(const std::string& currentFile) {
  const std::string name = DocumentDisplayName(currentFile, win::LoadText(IDS_UNTITLED));
  switch (win::ShowMessage(hwnd_, IDS_SAVE_PROMPT, IDS_CAPTION_QUESTION,
                           MB_YESNOCANCEL | MB_ICONQUESTION, name.c_str())) {
    case IDYES: return SaveAnswer::kYes;
    case IDNO: return SaveAnswer::kNo;
    default: return SaveAnswer::kCancel;
  }
}

std::optional<SaveChoice> TfrmMain::ChooseSaveFile(const std::string& suggestedName,
                                                   DocumentFormat format) {
  // The file types stand for the formats in the order classic, strong.
  int type = format == DocumentFormat::kStrong ? 2 : 1;
  std::optional<std::string> file =
      win::ChooseSaveFile(hwnd_, win::LoadText(IDS_SAVE_DIALOG_TITLE),
                          win::LoadText(IDS_FILTER_SAVE_FORMATS), suggestedName, &type);
  if (!file) return std::nullopt;
  return SaveChoice{*file, type == 2 ? DocumentFormat::kStrong : DocumentFormat::kClassic};
}

void TfrmMain::ShowSaveFailed(const std::string& currentFile) {
  const std::string name = DocumentDisplayName(currentFile, win::LoadText(IDS_UNTITLED));
  win::ShowMessage(hwnd_, IDS_SAVE_FAILED, IDS_CAPTION_WARNING, MB_OK | MB_ICONINFORMATION,
                   name.c_str());
}

std::optional<std::string> TfrmMain::AskPassword(const std::string& userName,
                                                 const std::string& hint) {
  std::string password;
  if (!ShowOpenDialog(hwnd_, userName, hint, password)) return std::nullopt;
  return password;
}

void TfrmMain::ShowOpenFailed(const std::string& fileName, int result) {
  static constexpr UINT kMessages[] = {0,
                                       IDS_OPEN_MISSING,
                                       IDS_OPEN_FORMAT,
                                       IDS_OPEN_PASSWORD,
                                       IDS_OPEN_NEWER,
                                       IDS_OPEN_OLDER,
                                       IDS_OPEN_MEMORY};
  if (result < 1 || result > kOpenOutOfMemory) return;
  win::ShowMessage(hwnd_, kMessages[result], IDS_CAPTION_WARNING, MB_OK | MB_ICONINFORMATION,
                   fileName.c_str());
}

void TfrmMain::BackupDocument(const std::string& fileName) {
  kvl::BackupDocument(hwnd_, settings_, session_.Document(), fileName);
}

void TfrmMain::ShowOutOfDate(const std::vector<std::string>& titles) {
  std::string text = win::LoadText(IDS_OUT_OF_DATE);
  for (const std::string& title : titles) text += "\r\n" + title;
  win::ShowMessageText(hwnd_, text, IDS_CAPTION_WARNING, MB_OK | MB_ICONINFORMATION);
}

}  // namespace kvl
