/*
 * Windows helpers shared by the program's windows: a stored application window that owns dialogs
 * and help, folder creation and checks with message boxes, the shell folder picker, the HTML Help
 * viewer, window ownership, theme and user-name queries, and registry-backed settings.
 * Win32Directories puts the real file system behind the DirectoryOps interface that CreateDirChain
 * is written against. SetAppWindow must run before SelectFolder or ShowHelpTopic for their windows
 * to get an owner; until then they pass a null owner. LoadSettings and SaveSettings wire registry
 * stores and file-system callbacks into the shared settings code.
 */
#include "settings/shared_utils.h"

#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "platform/win32/utf16.h"
#include "settings/dir_chain.h"
#include "settings/doc_type.h"
#include "settings/registry_store.h"
#include "skins/skin_folders.h"
#include "win/handles.h"
#include "win/shell.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

// Written only by SetAppWindow; read by the picker, help and show/hide routines below.
HWND g_appWindow = nullptr;

// The attributes of what path names, INVALID_FILE_ATTRIBUTES when nothing.
DWORD AttributesOf(const std::string& path) {
  return ::GetFileAttributesW(Utf16FromUtf8(path).c_str());
}

// Lets CreateDirChain work against real Win32 directory calls; CreateDirectory reports failure
// when the folder already exists or its parent is missing.
class Win32Directories final : public DirectoryOps {
 public:
  bool DirectoryExists(const std::string& path) override {
    const DWORD attributes = AttributesOf(path);
    // A file of that name counts as absent, so a path naming a file is not taken for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  bool CreateDirectory(const std::string& path) override {
    return ::CreateDirectoryW(Utf16FromUtf8(path).c_str(), nullptr) != 0;
  }
};

// A system library, loaded only from the system folder.
win::UniqueModule LoadSystemLibrary(const char* name) {
  return win::UniqueModule(::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

// Moves the picker's first selection to the start folder once the dialog is ready; data is the
// wide path from SelectFolder, or 0 to leave the default selection.
int CALLBACK SelectFolderCallback(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) {
    ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

// Collects each enabled, visible window of the thread and disables it; windows already disabled or
// hidden are left out, so re-enabling later restores only what was changed. Returning TRUE keeps
// the enumeration going.
BOOL CALLBACK DisableWindow(HWND window, LPARAM list) {
  if (::IsWindowEnabled(window) && ::IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    ::EnableWindow(window, FALSE);
  }
  return TRUE;
}

}  // namespace

void SetAppWindow(HWND window) {
  g_appWindow = window;
}

HWND AppWindow() {
  return g_appWindow;
}

// Runs the chain logic against the real file system and passes its result code through unchanged.
int CreateDirChain(const std::string& path) {
  Win32Directories directories;
  return CreateDirChain(path, directories);
}

bool EnsureDirectory(const std::string& path) {
  Win32Directories directories;
  // An empty path means no folder is wanted and counts as success.
  if (path.empty() || directories.DirectoryExists(path)) return true;
  switch (CreateDirChain(path, directories)) {
    case kDirCreated: return true;
    case kDirFailed:
      win::ShowMessage(::GetDesktopWindow(), IDS_CREATE_DIR_FAILED, IDS_CAPTION_WARNING,
                       MB_OK | MB_ICONINFORMATION, path.c_str());
      return false;
    // Any other result, a missing drive among them, fails without a message.
    default: return false;
  }
}

bool CheckDirPath(const std::string& path, bool quiet) {
  if (IsAllowedDirPath(path)) return true;
  if (!quiet) {
    win::ShowMessage(::GetDesktopWindow(), IDS_DIR_NOT_ALLOWED, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONINFORMATION, path.c_str());
  }
  return false;
}

bool SelectFolder(const std::string& title, const std::string& root, std::string& folder) {
  Win32Directories directories;
  // A start folder that no longer exists is dropped, so the picker opens at its default place.
  if (!directories.DirectoryExists(folder)) folder.clear();

  // Shell dialogs need COM on this thread; S_FALSE (already initialised) also counts as success
  // and is balanced by CoUninitialize below, while RPC_E_CHANGED_MODE is not.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  PIDLIST_ABSOLUTE rootList = nullptr;
  // An empty or unparsable root leaves rootList null, so the picker shows the whole namespace.
  if (!root.empty()) {
    ::SHParseDisplayName(Utf16FromUtf8(root).c_str(), nullptr, &rootList, 0, nullptr);
  }

  const std::wstring wideTitle = Utf16FromUtf8(title);
  const std::wstring start = Utf16FromUtf8(folder);
  BROWSEINFOW info{};
  info.hwndOwner = g_appWindow;
  info.pidlRoot = rootList;
  info.lpszTitle = wideTitle.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = SelectFolderCallback;
  // Zero tells SelectFolderCallback to leave the selection alone.
  info.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());

  // The program's other windows wait while the picker is up, and a drive without a disk
  // gives no system error box.
  std::vector<HWND> disabled;
  ::EnumThreadWindows(::GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&disabled));
  // The previous mode is kept and restored as soon as the dialog closes.
  const UINT errorMode = ::SetErrorMode(SEM_FAILCRITICALERRORS);
  PIDLIST_ABSOLUTE picked = ::SHBrowseForFolderW(&info);
  ::SetErrorMode(errorMode);
  // Windows come back only after the dialog returns, so none can be used while it is open.
  for (HWND window : disabled) ::EnableWindow(window, TRUE);

  bool chosen = false;
  if (picked != nullptr) {
    // The shell's paths of folders stay within MAX_PATH units of UTF-16.
    wchar_t path[MAX_PATH];
    // False for a picked item that is no file-system folder; folder then keeps its value from
    // entry, or stays cleared if it did not exist.
    if (::SHGetPathFromIDListW(picked, path)) {
      folder = Utf8FromUtf16(path);
      chosen = true;
    }
    ::CoTaskMemFree(picked);
  }
  if (rootList != nullptr) ::CoTaskMemFree(rootList);
  // Called only when CoInitializeEx succeeded, so a thread already in another apartment mode is
  // not unbalanced.
  if (SUCCEEDED(com)) ::CoUninitialize();
  return chosen;
}

void ShowHelpTopic(const std::string& topic) {
  using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  // The viewer stays loaded for the rest of the run: unloading it under an open help window
  // would pull the code from under it.
  static win::UniqueModule viewer = LoadSystemLibrary("hhctrl.ocx");
  // Without the viewer or its export the call does nothing.
  if (!viewer) return;
  const auto htmlHelp = win::ExportedFunction<HtmlHelpFunction>(viewer.get(), "HtmlHelpW");
  if (htmlHelp == nullptr) return;
  std::string file = win::ProgramFile();
  const auto dot = file.rfind('.');
  // Drops the extension only when the last dot comes after the last backslash: C:\App\Korvale.exe
  // gives C:\App\Korvale and the address C:\App\Korvale.chm::/topic, while C:\v1.2\Korvale stays
  // whole.
  if (dot != std::string::npos && file.find('\\', dot) == std::string::npos) file.resize(dot);
  const std::wstring address = Utf16FromUtf8(file + ".chm::/" + topic);
  // HtmlHelp's HH_DISPLAY_TOPIC command.
  constexpr UINT kDisplayTopic = 0;
  htmlHelp(g_appWindow, address.c_str(), kDisplayTopic, 0);
}

void ShowAppWindow(bool show) {
  if (g_appWindow != nullptr) ::ShowWindow(g_appWindow, show ? SW_SHOW : SW_HIDE);
}

void DetachToDesktop(HWND form) {
  // The extended style is read first; setting GWLP_HWNDPARENT to 0 removes the owner, and
  // WS_EX_APPWINDOW then gives the form its own taskbar button.
  const LONG_PTR style = ::GetWindowLongPtrA(form, GWL_EXSTYLE);
  ::SetWindowLongPtrA(form, GWLP_HWNDPARENT, 0);
  ::SetWindowLongPtrA(form, GWL_EXSTYLE, style | WS_EX_APPWINDOW);
}

bool ThemeActive() {
  using IsThemeActiveFunction = BOOL(WINAPI*)();
  // Loaded on each call; false when the library or its export is missing.
  win::UniqueModule theme = LoadSystemLibrary("uxtheme.dll");
  if (!theme) return false;
  const auto isThemeActive =
      win::ExportedFunction<IsThemeActiveFunction>(theme.get(), "IsThemeActive");
  return isThemeActive != nullptr && isThemeActive() != FALSE;
}

// A user name takes at most 256 characters (UNLEN), as the owner's name is kept to here.
std::string WindowsUserName() {
  wchar_t name[257];
  DWORD size = std::size(name);
  // size comes back counting the terminating null, so more than 1 means a non-empty name.
  if (::GetUserNameW(name, &size) && size > 1) return Utf8FromUtf16(name);
  win::UniqueRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_READ, key.put()) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t owner[257];
  // RegGetValueW takes the buffer size in bytes; RRF_RT_REG_SZ refuses values of other types, and
  // an owner name too long for the buffer fails rather than being cut.
  DWORD ownerSize = sizeof owner;
  if (::RegGetValueW(key.get(), nullptr, L"RegisteredOwner", RRF_RT_REG_SZ, nullptr, owner,
                     &ownerSize) != ERROR_SUCCESS) {
    return {};
  }
  return Utf8FromUtf16(owner);
}

void LoadSettings(Settings& settings) {
  RegistryStore user(HKEY_CURRENT_USER);
  SettingsEnvironment env;
  env.ProgramFolder = win::ProgramFolder();
  // Only paths that exist and are not directories count as files.
  env.FileExists = [](const std::string& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  };
  // Hands the loaded SkinsFolder and RandomBase to skins::RandomSkinAtStart.
  env.PickRandomSkin = [](const Settings& s) {
    return skins::RandomSkinAtStart(s.SkinsFolder, s.RandomBase);
  };
  LoadSettings(settings, user, env);
}

void SaveSettings(const Settings& settings) {
  RegistryStore user(HKEY_CURRENT_USER);
  // User settings are written first; the document-type registration in HKEY_CLASSES_ROOT follows.
  SaveSettings(settings, user);
  RegistryStore classes(HKEY_CLASSES_ROOT);
  if (settings.RegFileType) {
    // The association takes the program's path and the type's display name and open verb's text
    // from string resources.
    RegisterDocumentType(classes, {win::ProgramFile(), win::LoadText(IDS_DOCUMENT_TYPE),
                                   win::LoadText(IDS_OPEN_VERB)});
  } else {
    UnregisterDocumentType(classes);
  }
}

}  // namespace kvl
