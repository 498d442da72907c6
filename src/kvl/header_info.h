// What the plain header of a document tells without the master password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/pass_list.h"

namespace kvl::cli {

struct HeaderSummary {
  DocumentFormat format = DocumentFormat::kClassic;
  bool needCheck = false;      // classic only: a strong document seals it with the items
  std::int32_t itemCount = 0;  // classic only
  std::size_t itemsAt = 0;     // classic only: where the item records start
  crypto::Argon2Costs costs;   // strong only
};

// Reads the header at the start of a file. Classic: magic, version, hint, check flag and words,
// user name, reserved byte, item count (signed 32-bit little-endian at offset 13 + hint length +
// name length). Strong: the header up to its checksum, costs within the caps. One of
// kvl::OpenResult: kOpenOk only when the whole header is there and sound.
int ReadHeaderSummary(std::span<const std::uint8_t> file, HeaderSummary& summary);

// Classic: whether the whole file holds the item records the header counts. Their dates and
// lengths are plain, so a file cut short shows without the master password. Strong: true (its
// items are sealed).
bool ItemRecordsFit(std::span<const std::uint8_t> file, const HeaderSummary& summary);

}  // namespace kvl::cli
