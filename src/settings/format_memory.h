// The documents that had strong protection when this program last opened or saved them. Someone
// who can write a document's file (a shared or synced folder) could put a classic document with
// the same user name and no password checking in its place: it opens with any password, and the
// next save and its backups would be classic. Remembering which files were strong lets the
// program warn before such a file is shown and ask before it is saved classic.
#pragma once

#include <functional>
#include <string>

#include "settings/key_store.h"

namespace kvl {

inline constexpr char kStrongFilesKey[] = "Software\\Tessaron\\Korvale\\Strong";
// The most recent documents remembered; older ones fall off the end.
inline constexpr int kStrongFilesMax = 32;

class FormatMemory {
 public:
  virtual ~FormatMemory() = default;
  virtual bool WasStrong(const std::string& path) = 0;
  // A strong document goes first in the list; a classic one leaves it.
  virtual void Remember(const std::string& path, bool strong) = 0;
};

// The list under kStrongFilesKey as values "1" (the most recent) to kStrongFilesMax. Paths are
// compared without letter case, as Windows compares them, after normalise (the full long path
// on Windows: a relative or short name of the same file is the same entry); every change is
// written at once, so that a second window or a crash does not lose it.
class StoredFormatMemory final : public FormatMemory {
 public:
  using Normaliser = std::function<std::string(const std::string&)>;
  explicit StoredFormatMemory(KeyStore& store, Normaliser normalise = {})
      : store_(store), normalise_(std::move(normalise)) {}
  bool WasStrong(const std::string& path) override;
  void Remember(const std::string& path, bool strong) override;

 private:
  std::string Normal(const std::string& path) const {
    return normalise_ && !path.empty() ? normalise_(path) : path;
  }

  KeyStore& store_;
  Normaliser normalise_;
};

}  // namespace kvl
