// What the plain header of a document tells without the master password.
#pragma once

#include <cstdint>
#include <span>

namespace kvl::cli {

struct HeaderSummary {
  bool needCheck = false;
  std::int32_t itemCount = 0;
};

// Reads the header at the start of a file: magic, version, hint, check flag and words, user name,
// reserved byte, item count (signed 32-bit little-endian at offset 13 + hint length + name
// length). One of kvl::OpenResult: kOpenOk only when the whole header is there and sound, a
// negative count counting as damage.
int ReadHeaderSummary(std::span<const std::uint8_t> file, HeaderSummary& summary);

}  // namespace kvl::cli
