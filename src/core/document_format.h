// The document file: header, check words, and the item texts scrambled in 36-byte blocks with a
// key stream and a turning grille, both taken from the master password. The layout is written
// down in docs/document-format.md.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pass_list.h"
#include "core/strong_format.h"

namespace kvl {

inline constexpr std::uint8_t kDocumentVersion = 4;
inline constexpr std::size_t kBlockSize = 36;

// Master passwords shorter than this cannot drive the grille, and longer than kShortTextMax do
// not fit a document's texts: saving refuses them with PasswordRejectedError() and opening
// answers kOpenWrongPassword, since no document can carry one.
inline constexpr std::size_t kMinMasterPassword = 2;

// Longest header the header readers need: magic, version, hint, check data, name, reserved and
// item count of a classic document, or the whole header of a strong one.
inline constexpr std::size_t kMaxClassicHeaderSize = 5 + 1 + 255 + 5 + 1 + 255 + 1 + 4;
inline constexpr std::size_t kMaxHeaderSize = std::max(kMaxClassicHeaderSize, kMaxStrongHeaderSize);

using Grille = std::array<std::uint8_t, kBlockSize>;  // 6 x 6 cells, row by row, 1 = hole

Grille DeriveGrille(std::string_view password);

std::uint16_t CheckWordA(std::string_view password);
std::uint16_t CheckWordB(std::string_view password);

// The number of 36-byte blocks of an item whose four texts hold textBytes bytes.
inline constexpr std::size_t BlockCount(std::size_t textBytes) {
  return textBytes == 0 ? 1 : (textBytes + kBlockSize - 1) / kBlockSize;
}

// The most blocks one item takes: four texts of kShortTextMax bytes.
inline constexpr std::size_t kMaxItemBlocks = BlockCount(4 * kShortTextMax);

// The whole file for a document, in the list's Format; false when the random source (or, for a
// strong document, the derivation or the cipher) failed or the master password is one no
// document can carry.
bool EncodeDocument(const TPassList& list, RandomSource& random, std::vector<std::uint8_t>& out);
bool EncodeDocument(const DocumentHeader& header, std::string_view password,
                    const ItemSource& items, RandomSource& random, std::vector<std::uint8_t>& out);

// The whole file for the document of header, password and items, as a save writes it: 0,
// PasswordRejectedError() for a master password no document can carry, or RandomFailureError()
// when the file could not be made.
int EncodeDocumentFile(const DocumentHeader& header, std::string_view password,
                       const ItemSource& items, RandomSource& random,
                       std::vector<std::uint8_t>& out);

// Writes the document of header, password and items to fileName through the safe write: 0, or
// the error code of the failed step. The file keeps its old content unless the whole new
// document has been written.
int SaveDocumentFile(const std::string& fileName, const DocumentHeader& header,
                     std::string_view password, const ItemSource& items, FileSystem& fs,
                     RandomSource& random);

// Reads a whole file of either format with password: its items go to items, the rest to header.
// One of OpenResult; on any other than kOpenOk, what header and items took is of no use.
int DecodeDocumentItems(std::span<const std::uint8_t> file, std::string_view password,
                        DocumentHeader& header, ItemSink& items);

// Reads a whole file of either format into list (which must hold the master password to try).
// One of OpenResult; the list changes only on kOpenOk.
int DecodeDocument(std::span<const std::uint8_t> file, TPassList& list);

// The version byte of a file's first bytes: kDocumentVersion (classic) or kStrongDocumentVersion,
// or 0 when they are not the signature of a document this program reads.
std::uint8_t DocumentVersionOf(std::span<const std::uint8_t> file);

// Header texts of a file's first bytes; empty unless the file is a document of a version this
// program reads. As UTF-8, whatever the version stores.
std::string DecodeUserName(std::span<const std::uint8_t> file);
std::string DecodePassHint(std::span<const std::uint8_t> file);

}  // namespace kvl
