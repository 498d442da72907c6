// Dict.dll: the security plug-in Korvale ships. Korvale calls the four exports below from its
// user-interface thread, one at a time; every text is UTF-8, and every text buffer Korvale's,
// with room for 255 bytes and a terminator. No exception leaves the library: a failure is a
// nonzero result.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/pass_list.h"
#include "plugins/dict/dict_settings_dialog.h"
#include "plugins/dict/rating.h"
#include "settings/registry_store.h"

namespace {

constexpr std::string_view kPluginName = "Dictionary and pattern check";
constexpr std::int32_t kBufferBytes = 255;

HINSTANCE g_module = nullptr;
kvl::dict::DictSettings g_settings;

// Copies text into a caller's buffer of *size bytes (never more than 255) plus the terminator,
// cut between characters, and sets *size to the bytes written.
void WriteText(std::string_view text, char* buffer, std::int32_t* size) {
  const std::int32_t room = std::clamp(*size, 0, kBufferBytes);
  const auto count =
      static_cast<std::int32_t>(kvl::ShortTextSize(text, static_cast<std::size_t>(room)));
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(count));
  buffer[count] = '\0';
  *size = count;
}

int CurrentYear() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return now.wYear;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    ::DisableThreadLibraryCalls(module);
  }
  return TRUE;
}

__declspec(dllexport) void __stdcall chkName(char* buffer, std::int32_t* size) {
  if (buffer == nullptr || size == nullptr) return;
  WriteText(kPluginName, buffer, size);
}

__declspec(dllexport) std::int32_t __stdcall chkInit() {
  try {
    kvl::RegistryStore store(HKEY_CURRENT_USER);
    g_settings = kvl::dict::LoadDictSettings(store);
    // Unpacks the word lists now, so that the first check is as quick as the others.
    return kvl::dict::WordLists::Builtin().Size(kvl::dict::ListKind::Passwords) > 0 ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

__declspec(dllexport) std::int32_t __stdcall chkSetting(HWND parent) {
  try {
    kvl::RegistryStore store(HKEY_CURRENT_USER);
    return kvl::dict::ShowDictSettings(g_module, parent, store) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

__declspec(dllexport) std::int32_t __stdcall chkCheck(const char* password, char* details,
                                                      std::int32_t* size, std::int32_t* points) {
  if (password == nullptr || details == nullptr || size == nullptr || points == nullptr) return 1;
  try {
    // A password is a short text: no more is looked at than a document's text can hold, even
    // without a terminator.
    const std::string_view text(password, ::strnlen(password, kvl::dict::kMaxPasswordBytes));
    const kvl::dict::Rating rating =
        kvl::dict::RatePassword(text, kvl::dict::WordLists::Builtin(), g_settings, CurrentYear());
    WriteText(rating.explanation, details, size);
    *points = rating.mark;
    return 0;
  } catch (...) {
    return 1;
  }
}

}  // extern "C"
