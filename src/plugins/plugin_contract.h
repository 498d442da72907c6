// The four calls a security plug-in library exports by these names (undecorated, also from a
// 32-bit library), in the stdcall convention. Texts are 8-bit and zero-terminated; the caller
// owns every buffer, with room for kPluginTextMax characters and the terminator, and passes
// kPluginTextMax in *size.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define KVL_STDCALL __stdcall
#else
#define KVL_STDCALL
#endif

namespace kvl {

inline constexpr char kChkName[] = "chkName";
inline constexpr char kChkInit[] = "chkInit";
inline constexpr char kChkSetting[] = "chkSetting";
inline constexpr char kChkCheck[] = "chkCheck";

extern "C" {
// Writes the plug-in's name and sets *size to its length. The result is not used.
using ChkNameFunction = void(KVL_STDCALL*)(char* buffer, std::int32_t* size);
// 0: ready to check; anything else: failed.
using ChkInitFunction = std::int32_t(KVL_STDCALL*)();
// Shows the plug-in's settings over parent (a window handle); nonzero: settings accepted.
using ChkSettingFunction = std::int32_t(KVL_STDCALL*)(void* parent);
// 0: *points holds the mark and details *size characters of explanation; else no rating.
using ChkCheckFunction = std::int32_t(KVL_STDCALL*)(const char* password, char* details,
                                                    std::int32_t* size, std::int32_t* points);
}

struct PluginExports {
  ChkNameFunction Name = nullptr;
  ChkInitFunction Init = nullptr;
  ChkSettingFunction Setting = nullptr;
  ChkCheckFunction Check = nullptr;

  bool Complete() const { return Name && Init && Setting && Check; }
};

}  // namespace kvl
