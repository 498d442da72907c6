// Answers the next message box of this process from another thread, and records what it said.
// Only for Windows tests that run on a display.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace kvl::test {

struct SeenMessage {
  std::string caption;
  std::string text;
  bool seen = false;
};

class MessageBoxWatcher {
 public:
  // button: the command id to press (IDOK, IDYES, ...).
  explicit MessageBoxWatcher(int button = IDOK) : button_(button) {
    thread_ = std::thread([this] { Watch(); });
  }
  ~MessageBoxWatcher() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Waits for the watcher to finish (a box answered, or the timeout passed).
  SeenMessage Result() {
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

  // Stops watching at once: for code that must not have shown a box.
  SeenMessage Stop() {
    stop_ = true;
    return Result();
  }

 private:
  struct Search {
    HWND found = nullptr;
  };

  static BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    char cls[32] = {};
    ::GetClassNameA(window, cls, sizeof cls);
    if (pid == ::GetCurrentProcessId() && std::string(cls) == "#32770" &&
        ::IsWindowVisible(window)) {
      reinterpret_cast<Search*>(data)->found = window;
      return FALSE;
    }
    return TRUE;
  }

  // The message is the one static control with text (the icon's has none).
  static BOOL CALLBACK ReadStatic(HWND child, LPARAM data) {
    char cls[32] = {};
    ::GetClassNameA(child, cls, sizeof cls);
    char text[2048] = {};
    ::GetWindowTextA(child, text, sizeof text);
    if (_stricmp(cls, "Static") == 0 && text[0] != '\0') {
      *reinterpret_cast<std::string*>(data) = text;
      return FALSE;
    }
    return TRUE;
  }

  void Watch() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      Search search;
      ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) {
        char text[2048] = {};
        ::GetWindowTextA(search.found, text, sizeof text);
        seen_.caption = text;
        ::EnumChildWindows(search.found, ReadStatic, reinterpret_cast<LPARAM>(&seen_.text));
        seen_.seen = true;
        ::PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  int button_;
  std::atomic<bool> stop_{false};
  SeenMessage seen_;
  std::thread thread_;
};

}  // namespace kvl::test
