// The four calls a security plug-in library exports by these names (undecorated, also from a
// 32-bit library), in the stdcall convention. Texts are zero-terminated UTF-8, both ways: the
// passwords a plug-in is given and the name and details it gives back. The caller owns every
// buffer, with room for kPluginTextMax bytes and the terminator, and passes kPluginTextMax in
// *size; *size counts bytes, and a plug-in that cuts a text cuts it between two characters.
//
// The helper process that runs a plug-in (PlugHost.exe, PlugHost32.exe) has UTF-8 as its code
// page (its manifest), so the plug-in's own calls of the A functions speak UTF-8 as well. A
// plug-in that knows only ASCII sees no change. One written for an 8-bit code page gets the
// UTF-8 bytes of a password beyond ASCII; a name or details of its own that are no UTF-8 are
// shown with each byte read as its Windows-1252 character (see FitPluginText). On a Windows
// older than 10 1903, which ignores the manifest, the texts are still UTF-8; only the A functions
// speak the system's code page there.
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
// Writes the plug-in's name and sets *size to its length in bytes. The result is not used.
using ChkNameFunction = void(KVL_STDCALL*)(char* buffer, std::int32_t* size);
// 0: ready to check; anything else: failed.
using ChkInitFunction = std::int32_t(KVL_STDCALL*)();
// Shows the plug-in's settings over parent (a window handle); nonzero: settings accepted.
using ChkSettingFunction = std::int32_t(KVL_STDCALL*)(void* parent);
// 0: *points holds the mark and details *size bytes of explanation; else no rating.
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
