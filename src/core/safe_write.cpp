#include "core/safe_write.h"

#include <array>
#include <memory>

namespace kvl {
namespace {

// The temporary file is named after the target, in the same folder, so that a leftover one
// tells whose it was. Where that name would pass the system's limits although the target's own
// name fits (a long name, or a path near the limit), it gets a shorter name of its own in the
// same folder, cut until it fits: at worst one character, which fits wherever the target does.
bool TempNameBeside(const FileSystem& fs, RandomSource& random, const std::string& target,
                    std::string& name) {
  std::array<std::uint8_t, 4> bytes{};
  if (!random.Fill(bytes.data(), bytes.size())) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  name = target + ".~" + hex;
  if (fs.PathFits(name)) return true;
  const std::size_t separator = target.find_last_of("\\/");
  const std::string folder = separator == std::string::npos ? "" : target.substr(0, separator + 1);
  const std::string own = "~" + hex;
  for (std::size_t length = own.size(); length > 1; --length) {
    name = folder + own.substr(0, length);
    if (fs.PathFits(name)) return true;
  }
  name = folder + hex.substr(0, 1);
  return true;
}

}  // namespace

int WriteTemporaryBeside(FileSystem& fs, RandomSource& random, const std::string& target,
                         const std::vector<std::uint8_t>& data, std::string& temp) {
  std::unique_ptr<OutputFile> file;
  int rc = 0;
  // A leftover file of an earlier run may hold the name; a few fresh names settle that.
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (!TempNameBeside(fs, random, target, temp)) return RandomFailureError();
    rc = fs.CreateNew(temp, file);
    if (rc != fs.AlreadyExistsError()) break;
  }
  if (rc != 0) return rc;

  rc = file->Write(data.data(), data.size());
  if (rc == 0) rc = file->Flush();
  const int closeRc = file->Close();
  file.reset();
  if (rc == 0) rc = closeRc;
  if (rc != 0) fs.Remove(temp);
  return rc;
}

int WriteFileSafely(FileSystem& fs, RandomSource& random, const std::string& target,
                    const std::vector<std::uint8_t>& data) {
  const std::string file = fs.FinalPath(target);
  std::string temp;
  int rc = WriteTemporaryBeside(fs, random, file, data, temp);
  if (rc != 0) return rc;
  rc = fs.Replace(temp, file);
  if (rc != 0) fs.Remove(temp);
  return rc;
}

}  // namespace kvl
