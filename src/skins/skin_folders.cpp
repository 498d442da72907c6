#include "skins/skin_folders.h"

#include <windows.h>

#include <random>

#include "skins/skin_choice.h"
#include "skins/skin_loading.h"
#include "win/handles.h"
#include "win/ui_text.h"

namespace kvl::skins {
namespace {

// A description is a few lines; a bigger file is cut here rather than filling the memo.
constexpr DWORD kMaxInfoBytes = 64 * 1024;

}  // namespace

std::vector<std::string> ListSkins(const std::string& skinsFolder) {
  std::vector<FolderEntry> listing;
  // The wide form: the A form's names are MAX_PATH bytes, fewer characters than a name may have
  // once they take up to three bytes each in UTF-8.
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(win::Utf16Of(skinsFolder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  do {
    const DWORD a = found.dwFileAttributes;
    listing.push_back({win::Utf8Of(found.cFileName), (a & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (a & FILE_ATTRIBUTE_HIDDEN) != 0, (a & FILE_ATTRIBUTE_SYSTEM) != 0});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return SkinNames(listing);
}

std::optional<std::string> ReadFileStart(const std::string& path, unsigned long limit) {
  win::UniqueHandle file(::CreateFileA(win::UiText(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes(limit, '\0');
  DWORD total = 0;
  while (total < limit) {
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data() + total, limit - total, &read, nullptr)) {
      return std::nullopt;
    }
    if (read == 0) break;
    total += read;
  }
  bytes.resize(total);
  return bytes;
}

std::optional<std::string> ReadSkinInfo(const std::string& skinsFolder,
                                        const std::string& skinName) {
  return ReadFileStart(SkinFolder(skinsFolder, skinName) + "\\info.txt", kMaxInfoBytes);
}

std::string RandomSkinAtStart(const std::string& skinsFolder, bool neverBase) {
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  std::seed_seq seed{
      static_cast<unsigned>(counter.LowPart), static_cast<unsigned>(counter.HighPart),
      static_cast<unsigned>(::GetCurrentProcessId()), static_cast<unsigned>(::GetTickCount())};
  std::mt19937 random(seed);
  return RandomSkin(ListSkins(skinsFolder), neverBase, [&random](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(random);
  });
}

}  // namespace kvl::skins
