// A security plug-in for the tests. What it does depends on its own file name, so that one build,
// copied under several names, plays every part:
//   rate-0, rate-1  rates a password "a/b/...": plug-in -N gives the N-th number as its mark
//                   (no rating when there is none); any other password gets 10 points a
//                   character; the password "long" gets an explanation of 300 characters
//   initfail-accept chkInit fails until chkSetting has run; chkSetting accepts
//   initfail-refuse chkInit fails; chkSetting keeps the settings
//   longname        a name of 300 characters
//   echo            rates a password with as many points as it has bytes, and gives its own name,
//                   a colon and the password as the explanation
//   slowdialog      chkSetting shows a window for 8 s (busy all the while), then accepts
//   fault-K-S       fault K (av, div, stack, throw, abort, exit, hang) inside call S (name,
//                   name2 (the second chkName only), init, setting, check); every other call
//                   as rate-0
// Built with KVL_THREE_EXPORTS it lacks chkCheck.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

bool settingDone = false;

std::string OwnName() {
  HMODULE self = nullptr;
  ::GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&OwnName), &self);
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(self, path, sizeof path);
  std::string name = path;
  name = name.substr(name.find_last_of("\\/") + 1);
  return name.substr(0, name.find_last_of('.'));
}

bool Is(const char* prefix) {
  return OwnName().rfind(prefix, 0) == 0;
}

// Recurses until the stack runs out (depth never comes back to 0).
__attribute__((noinline)) int Deeper(int depth) {
  volatile char room[4096];
  room[0] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return Deeper(depth + 1) + room[0];
}

// The fault this plug-in was named for, when call is the one named.
void MaybeFault(const char* call) {
  const std::string name = OwnName();
  if (name.rfind("fault-", 0) != 0) return;
  const std::string stage = name.substr(name.find_last_of('-') + 1);
  if (stage != call) return;
  const std::string kind = name.substr(6, name.find_last_of('-') - 6);
  if (kind == "av") *static_cast<volatile int*>(nullptr) = 1;
  if (kind == "div") {
    // Both unknown to the compiler, so that a real division is made (1 / x becomes a compare).
    volatile int zero = 0;
    volatile int seven = 7;
    volatile int result = seven / zero;
    (void)result;
  }
  if (kind == "stack") Deeper(0);
  if (kind == "throw") throw std::runtime_error("escaping");
  if (kind == "abort") std::abort();
  if (kind == "exit") ::ExitProcess(7);
  if (kind == "hang") ::Sleep(INFINITE);
}

void Put(const std::string& text, char* buffer, std::int32_t* size, std::int32_t room) {
  const auto n = static_cast<std::int32_t>(text.size());
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n < room ? n : room));
  *size = n;
}

}  // namespace

extern "C" {

__declspec(dllexport) void __stdcall chkName(char* buffer, std::int32_t* size) {
  static int calls = 0;
  MaybeFault(++calls == 2 ? "name2" : "name");
  const std::string name = Is("longname") ? std::string(300, 'n') : OwnName();
  // A long name is written only as far as the buffer goes, but its whole length is claimed.
  Put(name, buffer, size, *size);
}

__declspec(dllexport) std::int32_t __stdcall chkInit() {
  MaybeFault("init");
  if (Is("initfail")) return settingDone && Is("initfail-accept") ? 0 : 1;
  return 0;
}

__declspec(dllexport) std::int32_t __stdcall chkSetting(void* /*parent*/) {
  MaybeFault("setting");
  if (Is("slowdialog")) {
    const HWND window = ::CreateWindowExA(0, "STATIC", "Settings", WS_POPUP | WS_VISIBLE, 0, 0, 200,
                                          100, nullptr, nullptr, nullptr, nullptr);
    ::Sleep(8000);
    ::DestroyWindow(window);
  }
  settingDone = true;
  return Is("initfail-refuse") ? 0 : 1;
}

#ifndef KVL_THREE_EXPORTS
__declspec(dllexport) std::int32_t __stdcall chkCheck(const char* password, char* details,
                                                      std::int32_t* size, std::int32_t* points) {
  MaybeFault("check");
  const std::string text = password;
  if (text == "long") {
    Put(std::string(300, 'd'), details, size, *size);
    *points = 50;
    return 0;
  }
  const std::string name = OwnName();
  if (Is("echo")) {
    *points = static_cast<std::int32_t>(text.size());
    Put(name + ": " + text, details, size, *size);
    return 0;
  }
  const int which = name.back() == '1' ? 1 : 0;
  if (text.find('/') != std::string::npos || (!text.empty() && text[0] >= '0' && text[0] <= '9')) {
    std::size_t start = 0;
    for (int i = 0; i < which; ++i) {
      start = text.find('/', start);
      if (start == std::string::npos) return 1;
      ++start;
    }
    *points = std::atoi(text.c_str() + start);
  } else {
    *points = static_cast<std::int32_t>(text.size()) * 10;
  }
  Put(name + " says " + std::to_string(*points), details, size, *size);
  return 0;
}
#endif
}
