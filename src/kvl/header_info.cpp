#include "kvl/header_info.h"

#include <algorithm>
#include <cstring>

#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"

namespace kvl::cli {

int ReadHeaderSummary(std::span<const std::uint8_t> file, HeaderSummary& summary) {
  // In the order the document reader checks, so a cut file gets the result opening it gives.
  if (file.size() < 5 || std::memcmp(file.data(), "KVL!", 4) != 0) return kOpenFormatError;
  if (file[4] > kStrongDocumentVersion) return kOpenNewerVersion;
  if (file[4] == kStrongDocumentVersion || file[4] == kStrongCodePageVersion) {
    StrongHeader header;
    if (const int rc = ReadStrongHeader(file, header); rc != kOpenOk) return rc;
    summary.format = DocumentFormat::kStrong;
    summary.costs = header.Costs;
    return kOpenOk;
  }
  if (file[4] < kDocumentVersion) return kOpenOlderVersion;
  if (file.size() < 6) return kOpenFormatError;
  const std::size_t hintLength = file[5];
  const std::size_t flagAt = 6 + hintLength;
  const std::size_t nameLengthAt = flagAt + 5;
  if (file.size() <= nameLengthAt) return kOpenFormatError;
  const std::size_t reservedAt = nameLengthAt + 1 + file[nameLengthAt];
  const std::size_t countAt = reservedAt + 1;  // 13 + hint length + name length
  if (file.size() < countAt + 4) return kOpenFormatError;
  if (file[flagAt] > 1 || file[reservedAt] != 0) return kOpenFormatError;
  const std::uint32_t count = std::uint32_t{file[countAt]} | std::uint32_t{file[countAt + 1]} << 8 |
                              std::uint32_t{file[countAt + 2]} << 16 |
                              std::uint32_t{file[countAt + 3]} << 24;
  summary.needCheck = file[flagAt] == 1;
  summary.itemsAt = countAt + 4;
  // A count of 0 or below is a document without items, as opening it reads it.
  summary.itemCount = count > 0x7FFFFFFF ? 0 : static_cast<std::int32_t>(count);
  return kOpenOk;
}

bool ItemRecordsFit(std::span<const std::uint8_t> file, const HeaderSummary& summary) {
  if (summary.format != DocumentFormat::kClassic) return true;
  std::size_t at = summary.itemsAt;
  for (std::int32_t n = 0; n < summary.itemCount; ++n) {
    // Year (2), month, day, four lengths, then the blocks; the date is checked as opening does.
    if (file.size() - std::min(at, file.size()) < 8) return false;
    const int year = file[at] | file[at + 1] << 8;
    if (!IsValidDate(year, file[at + 2], file[at + 3])) return false;
    const std::size_t total =
        std::size_t{file[at + 4]} + file[at + 5] + file[at + 6] + file[at + 7];
    at += 8 + BlockCount(total) * kBlockSize;
    if (at > file.size()) return false;
  }
  return true;
}

}  // namespace kvl::cli
