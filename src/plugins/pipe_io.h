// Whole reads and writes on the helper's side of the plug-in pipe (blocking handles): a pipe may
// hand over fewer bytes than asked at a time.
#pragma once

#include <windows.h>

#include <string_view>

namespace kvl::plughost {

// False at the end of the input or on an error.
inline bool ReadAll(HANDLE in, char* data, DWORD size) {
  while (size > 0) {
    DWORD done = 0;
    if (!::ReadFile(in, data, size, &done, nullptr) || done == 0) return false;
    data += done;
    size -= done;
  }
  return true;
}

inline bool WriteAll(HANDLE out, std::string_view bytes) {
  const char* data = bytes.data();
  auto size = static_cast<DWORD>(bytes.size());
  while (size > 0) {
    DWORD done = 0;
    if (!::WriteFile(out, data, size, &done, nullptr) || done == 0) return false;
    data += done;
    size -= done;
  }
  return true;
}

}  // namespace kvl::plughost
