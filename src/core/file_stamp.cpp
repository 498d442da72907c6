#include "core/file_stamp.h"

#include "core/crypto/blake2b.h"

namespace kvl {

FileStamp StampOf(std::span<const std::uint8_t> bytes, const FileInfo& info) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.info = info;
  crypto::Blake2bDigest(bytes, stamp.hash.data(), stamp.hash.size());
  return stamp;
}

int ReadStamped(FileSystem& fs, const std::string& path, std::vector<std::uint8_t>& bytes,
                FileStamp& stamp) {
  FileInfo info;
  const int rc = fs.ReadWhole(path, bytes, info);
  stamp = rc == 0 ? StampOf(bytes, info) : FileStamp{};
  return rc;
}

}  // namespace kvl
