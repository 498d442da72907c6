// What a document file was when its writer read it (or last wrote it): a save compares the file
// with it first, so that it never replaces what another program wrote in between unseen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/services.h"

namespace kvl {

struct FileStamp {
  // False for a document that did not exist: its save must still find no file.
  bool exists = false;
  FileInfo info;
  // BLAKE2b-256 of the bytes: a file rewritten within the time stamp's granularity, to the same
  // size, is still told apart.
  std::array<std::uint8_t, 32> hash{};

  bool operator==(const FileStamp&) const = default;
};

// The stamp of a file that held bytes with info.
FileStamp StampOf(std::span<const std::uint8_t> bytes, const FileInfo& info);

// Reads the whole file and stamps what was read, from the one read: 0, or the error code of the
// read (MissingError() when there is no file, bytes empty and stamp that of no file).
int ReadStamped(FileSystem& fs, const std::string& path, std::vector<std::uint8_t>& bytes,
                FileStamp& stamp);

}  // namespace kvl
