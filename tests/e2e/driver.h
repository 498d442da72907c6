// Drives real Windows programs from a test: starts them, finds their windows and controls,
// types, clicks, reads texts, message boxes and the clipboard, and ends them. Every wait polls a
// condition (and keeps this thread's own windows answering), never sleeps a fixed time.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/handles.h"

namespace kvl::e2e {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds kDefaultWait = 10s;

// Polls condition until it holds or timeout passes; true when it held. Messages for this
// thread's windows are dispatched meanwhile: another program that enables or activates one of
// them waits for this thread to answer.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kDefaultWait);

// A program started by the test; killed when still running at destruction.
class Program {
 public:
  Program() = default;
  ~Program() { Kill(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts exe with arguments (the command line after the quoted program name). False when the
  // process could not be made.
  bool Start(const std::string& exe, const std::string& arguments = {});
  DWORD Id() const { return id_; }
  bool Running() const;
  // The exit code once it ended; nullopt when it is still running after timeout.
  std::optional<DWORD> WaitForExit(std::chrono::milliseconds timeout = kDefaultWait);
  void Kill();

 private:
  win::UniqueHandle process_;
  DWORD id_ = 0;
};

// Which top-level window to look for: empty texts and a process id of 0 match anything.
struct WindowQuery {
  DWORD processId = 0;
  std::string className;
  std::string caption;
  // Windows already known, left out (a program's main dialog is a #32770 like its boxes).
  std::vector<HWND> except;
};

// A visible top-level window that matches; null when there is none.
HWND FindWindowWhere(const WindowQuery& query);
HWND WaitForWindow(const WindowQuery& query, std::chrono::milliseconds timeout = kDefaultWait);

// A child control by its id, or by class and text (either may be empty); null when missing.
HWND Child(HWND parent, int id);
HWND FindChild(HWND parent, const std::string& className, const std::string& text);

// Texts through WM_GETTEXT and WM_SETTEXT, which Windows carries across processes.
std::string Text(HWND window);
void SetText(HWND window, const std::string& text);

bool IsChecked(HWND button);
bool IsEnabled(HWND window);

// Types text (UTF-8) as the keyboard does once TranslateMessage has made characters of it: a
// WM_CHAR for each UTF-16 unit, posted, so that it passes the program's own message loop.
void TypeText(HWND window, const std::string& text);

// The texts of a tree view's items in the order shown (each parent before its children), read
// inside the program that owns the tree, where the texts live, in UTF-16 as the tree draws them.
std::vector<std::string> TreeTexts(HWND tree);

// Presses a button as its owner sees a click: BN_CLICKED posted to the button's parent.
void Click(HWND button);
// Presses a dialog's OK button; true once the dialog has gone.
bool Confirm(HWND dialog, std::chrono::milliseconds timeout = kDefaultWait);
// Answers a system file dialog (open or save) with a path and presses its OK button; true once
// the dialog has gone.
bool AnswerFileDialog(HWND dialog, const std::string& path,
                      std::chrono::milliseconds timeout = kDefaultWait);

// Posts a key press and release to a window (it goes where the program's message loop sends it).
void PressKey(HWND window, UINT virtualKey);

// Copies data into the memory of the process that owns window, for a message that carries a
// pointer; the copy stays there until the program ends. Null on failure.
void* CopyIntoProcess(HWND window, const void* data, std::size_t size);

// Drops files on a window as the shell does: a WM_DROPFILES whose drop block, with the names in
// UTF-16, is written into the window's own process, since a drop handle only means something
// there. False when the block could not be written.
bool DropFiles(HWND window, const std::vector<std::string>& paths);

struct MessageBoxSeen {
  HWND window = nullptr;
  std::string caption;
  std::string text;
};

// The next message box (a dialog not in query.except) of query.processId.
std::optional<MessageBoxSeen> WaitForMessageBox(WindowQuery query,
                                                std::chrono::milliseconds timeout = kDefaultWait);
// Answers a message box with a button (IDOK, IDYES, ...).
void Answer(const MessageBoxSeen& box, int button);

// The clipboard's text; nullopt when it holds none.
std::optional<std::string> ClipboardText();
// The data of a registered clipboard format; nullopt when the clipboard lacks it.
std::optional<std::vector<unsigned char>> ClipboardData(const std::string& formatName);

// A path Windows programs take, from one CMake wrote (forward slashes).
std::string WindowsPath(std::string path);

}  // namespace kvl::e2e
