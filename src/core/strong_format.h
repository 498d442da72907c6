// The strong document file (version 6, and 5 read): the user name and hint readable as in the
// classic header, the key made from the master password by Argon2id with the salt and costs the
// header names, and the items sealed with AES-256-GCM under a fresh nonce on every save. The layout
// is written down in docs/document-format.md.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/crypto/aead.h"
#include "core/crypto/argon2.h"
#include "core/pass_list.h"

namespace kvl {

class RandomSource;

// Version 6 holds its texts as UTF-8; version 5, which this program still reads, held them as
// bytes of the classic code page. A reader of version 5 answers "newer version" to version 6.
inline constexpr std::uint8_t kStrongDocumentVersion = 6;
inline constexpr std::uint8_t kStrongCodePageVersion = 5;
inline constexpr std::size_t kStrongSaltSize = 16;

// What the header of a strong document may ask for. Beyond these a file is refused as damaged
// before any memory is taken: at most 256 MiB, and at most about five times the default work.
// (The work cap was 1 Mi while the default was 64 MiB x 3 passes; raising it refuses nothing
// that was accepted before.)
inline constexpr std::uint32_t kMaxStrongMemoryKiB = 256 * 1024;
inline constexpr std::uint32_t kMaxStrongPasses = 16;
inline constexpr std::uint32_t kMaxStrongLanes = 16;
inline constexpr std::uint64_t kMaxStrongWork = 2 * 1024 * 1024;  // memory KiB x passes

// True when a file may demand these costs.
bool StrongCostsAllowed(const crypto::Argon2Costs& costs);

// The fixed part of a strong header after the user name: derivation id and costs, salt, cipher
// id, nonce, password check and header checksum.
inline constexpr std::size_t kStrongHeaderTail =
    1 + 4 + 4 + 1 + kStrongSaltSize + 1 + crypto::kAeadNonceSize + 16 + 16;
inline constexpr std::size_t kMaxStrongHeaderSize = 5 + 1 + 255 + 1 + 255 + kStrongHeaderTail;

// What the header tells without the password.
struct StrongHeader {
  std::uint8_t Version = kStrongDocumentVersion;
  std::string PassHint;  // UTF-8, as all texts are once read
  std::string UserName;
  crypto::Argon2Costs Costs;
  std::size_t Size = 0;  // bytes up to the sealed content
};

// Reads and checks the header of a version-5 or version-6 file (magic and a strong version
// already known to match):
// kOpenOk, or kOpenFormatError when it is cut short, damaged or asks for costs beyond the caps.
int ReadStrongHeader(std::span<const std::uint8_t> file, StrongHeader& header);

// The whole file; false when the random source, the derivation or the cipher failed, or the
// master password is one no document can carry.
bool EncodeStrongDocument(const TPassList& list, RandomSource& random, crypto::AeadCipher& cipher,
                          std::vector<std::uint8_t>& out);
bool EncodeStrongDocument(const DocumentHeader& header, std::string_view password,
                          const ItemSource& items, RandomSource& random, crypto::AeadCipher& cipher,
                          std::vector<std::uint8_t>& out);

// Reads a whole version-5 or version-6 file with password: its items go to items, the rest to
// document. kOpenOk, kOpenWrongPassword, kOpenFormatError for a damaged file, or kOpenOutOfMemory
// when the derivation found too little memory; on any other than kOpenOk, what document and items
// took is of no use.
int DecodeStrongItems(std::span<const std::uint8_t> file, crypto::AeadCipher& cipher,
                      std::string_view password, DocumentHeader& document, ItemSink& items);

// Reads a whole version-5 or version-6 file into list (which holds the master password to try): as
// DecodeStrongItems. The list changes only on kOpenOk.
int DecodeStrongDocument(std::span<const std::uint8_t> file, crypto::AeadCipher& cipher,
                         TPassList& list);

}  // namespace kvl
