#include "core/safe_write.h"

#include <array>
#include <memory>

namespace kvl {
namespace {

bool TempNameBeside(RandomSource& random, const std::string& target, std::string& name) {
  std::array<std::uint8_t, 4> bytes{};
  if (!random.Fill(bytes.data(), bytes.size())) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  name = target + ".~";
  for (std::uint8_t b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return true;
}

}  // namespace

int WriteFileSafely(FileSystem& fs, RandomSource& random, const std::string& target,
                    const std::vector<std::uint8_t>& data) {
  std::string temp;
  std::unique_ptr<OutputFile> file;
  int rc = 0;
  // A leftover file of an earlier run may hold the name; a few fresh names settle that.
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (!TempNameBeside(random, target, temp)) return RandomFailureError();
    rc = fs.CreateNew(temp, file);
    if (rc != fs.AlreadyExistsError()) break;
  }
  if (rc != 0) return rc;

  rc = file->Write(data.data(), data.size());
  if (rc == 0) rc = file->Flush();
  const int closeRc = file->Close();
  file.reset();
  if (rc == 0) rc = closeRc;
  if (rc == 0) rc = fs.Replace(temp, target);
  if (rc != 0) fs.Remove(temp);
  return rc;
}

}  // namespace kvl
