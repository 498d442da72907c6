#include "e2e/driver.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>
#include <thread>

#include "win/clipboard.h"

namespace kvl::e2e {
namespace {

// A window that does not answer within this time counts as hung: the test fails, not hangs.
constexpr UINT kSendTimeoutMs = 5000;

void PumpMessages() {
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

std::string ClassOf(HWND window) {
  char name[256] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

struct Search {
  const WindowQuery* query;
  HWND found = nullptr;
};

BOOL CALLBACK MatchTopWindow(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  const WindowQuery& q = *search.query;
  if (!::IsWindowVisible(window)) return TRUE;
  for (HWND known : q.except) {
    if (known == window) return TRUE;
  }
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (q.processId != 0 && pid != q.processId) return TRUE;
  if (!q.className.empty() && ClassOf(window) != q.className) return TRUE;
  if (!q.caption.empty() && Text(window) != q.caption) return TRUE;
  search.found = window;
  return FALSE;
}

struct ChildSearch {
  std::string className;
  std::string text;
  HWND found = nullptr;
};

BOOL CALLBACK MatchChild(HWND child, LPARAM data) {
  auto& search = *reinterpret_cast<ChildSearch*>(data);
  if (!search.className.empty() && _stricmp(ClassOf(child).c_str(), search.className.c_str())) {
    return TRUE;
  }
  if (!search.text.empty() && Text(child) != search.text) return TRUE;
  search.found = child;
  return FALSE;
}

std::wstring Wide(const std::string& text) {
  const int size = static_cast<int>(text.size());
  std::wstring wide(
      static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
      L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  const int size = static_cast<int>(wide.size());
  std::string text(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                                  nullptr, 0, nullptr, nullptr)),
                   '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                        nullptr, nullptr);
  return text;
}

// A message box's text is its one static control with text (the icon's has none).
BOOL CALLBACK FindMessageText(HWND child, LPARAM data) {
  if (_stricmp(ClassOf(child).c_str(), "Static") != 0) return TRUE;
  const std::string text = Text(child);
  if (text.empty()) return TRUE;
  *reinterpret_cast<std::string*>(data) = text;
  return FALSE;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    PumpMessages();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

bool Program::Start(const std::string& exe, const std::string& arguments) {
  Kill();
  std::string commandLine = "\"" + exe + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
    return false;
  }
  ::CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  id_ = info.dwProcessId;
  return true;
}

bool Program::Running() const {
  return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> Program::WaitForExit(std::chrono::milliseconds timeout) {
  if (!process_ || !WaitUntil([this] { return !Running(); }, timeout)) return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

void Program::Kill() {
  if (Running()) {
    ::TerminateProcess(process_.get(), 255);
    ::WaitForSingleObject(process_.get(), 5000);
  }
  process_.reset();
  id_ = 0;
}

HWND FindWindowWhere(const WindowQuery& query) {
  Search search{&query};
  ::EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForWindow(const WindowQuery& query, std::chrono::milliseconds timeout) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindWindowWhere(query)) != nullptr; }, timeout);
  return found;
}

HWND Child(HWND parent, int id) {
  return ::GetDlgItem(parent, id);
}

HWND FindChild(HWND parent, const std::string& className, const std::string& text) {
  ChildSearch search{className, text};
  ::EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string Text(HWND window) {
  char buffer[4096] = {};
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied)) {
    return {};
  }
  return std::string(buffer, copied < sizeof buffer ? copied : 0);
}

void SetText(HWND window, const std::string& text) {
  DWORD_PTR result = 0;
  ::SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                        SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
}

void TypeText(HWND window, const std::string& text) {
  for (const wchar_t unit : Wide(text)) ::PostMessageW(window, WM_CHAR, unit, 1);
}

std::vector<std::string> TreeTexts(HWND tree) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(tree, &processId);
  win::UniqueHandle process(
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  constexpr int kTextUnits = 1024;
  struct Request {
    TVITEMW item;
    wchar_t text[kTextUnits];
  };
  auto* remote = static_cast<Request*>(::VirtualAllocEx(process.get(), nullptr, sizeof(Request),
                                                        MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote == nullptr) return {};
  auto next = [&](HTREEITEM item, WPARAM relation) {
    DWORD_PTR found = 0;
    ::SendMessageTimeoutW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item),
                          SMTO_ABORTIFHUNG, kSendTimeoutMs, &found);
    return reinterpret_cast<HTREEITEM>(found);
  };
  std::vector<std::string> texts;
  std::vector<HTREEITEM> pending{next(nullptr, TVGN_ROOT)};
  while (!pending.empty()) {
    HTREEITEM item = pending.back();
    pending.pop_back();
    if (item == nullptr) continue;
    Request request{};
    request.item.mask = TVIF_TEXT;
    request.item.hItem = item;
    request.item.pszText = remote->text;
    request.item.cchTextMax = kTextUnits;
    DWORD_PTR ignored = 0;
    ::WriteProcessMemory(process.get(), remote, &request, sizeof request.item, nullptr);
    ::SendMessageTimeoutW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&remote->item),
                          SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
    ::ReadProcessMemory(process.get(), remote, &request, sizeof request, nullptr);
    request.text[kTextUnits - 1] = L'\0';
    texts.push_back(Utf8(request.text));
    // The next sibling waits until this item's children are done.
    pending.push_back(next(item, TVGN_NEXT));
    pending.push_back(next(item, TVGN_CHILD));
  }
  ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  return texts;
}

bool IsChecked(HWND button) {
  DWORD_PTR state = 0;
  ::SendMessageTimeoutA(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state);
  return state == BST_CHECKED;
}

bool IsEnabled(HWND window) {
  return ::IsWindowEnabled(window) != FALSE;
}

void Click(HWND button) {
  ::PostMessageA(::GetParent(button), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

bool Confirm(HWND dialog, std::chrono::milliseconds timeout) {
  Click(Child(dialog, IDOK));
  return WaitUntil([&] { return !::IsWindow(dialog); }, timeout);
}

bool AnswerFileDialog(HWND dialog, const std::string& path, std::chrono::milliseconds timeout) {
  // The dialog fills its name field while it starts: type once the text stays.
  const bool typed = WaitUntil([&] {
    HWND name = FindChild(dialog, "Edit", "");
    if (name == nullptr) return false;
    if (Text(name) != path) SetText(name, path);
    return Text(name) == path;
  });
  return typed && Confirm(dialog, timeout);
}

void PressKey(HWND window, UINT virtualKey) {
  const UINT scan = ::MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
  ::PostMessageA(window, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
  ::PostMessageA(window, WM_KEYUP, virtualKey, 1 | (scan << 16) | (3u << 30));
}

std::optional<MessageBoxSeen> WaitForMessageBox(WindowQuery query,
                                                std::chrono::milliseconds timeout) {
  query.className = "#32770";
  query.caption.clear();
  MessageBoxSeen seen;
  // A box counts once its text is in place: it is created empty and filled in.
  const bool found = WaitUntil(
      [&] {
        seen.window = FindWindowWhere(query);
        if (seen.window == nullptr) return false;
        seen.text.clear();
        ::EnumChildWindows(seen.window, FindMessageText, reinterpret_cast<LPARAM>(&seen.text));
        return !seen.text.empty();
      },
      timeout);
  if (!found) return std::nullopt;
  seen.caption = Text(seen.window);
  return seen;
}

void Answer(const MessageBoxSeen& box, int button) {
  ::PostMessageA(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

std::optional<std::string> ClipboardText() {
  return win::PasteFromClipboard(nullptr);
}

std::optional<std::vector<unsigned char>> ClipboardData(const std::string& formatName) {
  const UINT format = ::RegisterClipboardFormatA(formatName.c_str());
  if (format == 0 || !::IsClipboardFormatAvailable(format)) return std::nullopt;
  std::optional<win::OpenedClipboard> clipboard;
  if (!WaitUntil([&] { return static_cast<bool>(clipboard.emplace(nullptr)); }, 2s)) {
    return std::nullopt;
  }
  HANDLE data = ::GetClipboardData(format);
  if (data == nullptr) return std::nullopt;
  const auto* bytes = static_cast<const unsigned char*>(::GlobalLock(data));
  if (bytes == nullptr) return std::vector<unsigned char>{};
  std::vector<unsigned char> copy(bytes, bytes + ::GlobalSize(data));
  ::GlobalUnlock(data);
  return copy;
}

void* CopyIntoProcess(HWND window, const void* data, std::size_t size) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  win::UniqueHandle process(
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId));
  if (!process) return nullptr;
  void* remote =
      ::VirtualAllocEx(process.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return nullptr;
  if (!::WriteProcessMemory(process.get(), remote, data, size, nullptr)) return nullptr;
  return remote;
}

bool DropFiles(HWND window, const std::vector<std::string>& paths) {
  // DROPFILES, then the names one after another, each ending in a zero, then one more zero.
  std::wstring names;
  for (const std::string& path : paths) names += Wide(path) + L'\0';
  names += L'\0';
  std::vector<char> block(sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.pt = {20, 20};
  header.fWide = TRUE;
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, names.data(), names.size() * sizeof(wchar_t));

  // The program's DragFinish hands the block to GlobalFree, which refuses memory it did not
  // allocate: the page stays in the program until it ends, which a test can afford.
  void* remote = CopyIntoProcess(window, block.data(), block.size());
  if (remote == nullptr) return false;
  return ::PostMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0) != FALSE;
}

std::string WindowsPath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

}  // namespace kvl::e2e
