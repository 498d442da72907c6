#include "core/strong_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/burn.h"
#include "core/byte_io.h"
#include "core/crypto/blake2b.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/document_texts.h"
#include "core/services.h"

namespace kvl {
namespace {

constexpr std::uint8_t kMagic[4] = {'K', 'V', 'L', '!'};
constexpr std::uint8_t kArgon2id = 1;
constexpr std::uint8_t kAes256Gcm = 1;
constexpr std::size_t kCheckSize = 16;
constexpr std::size_t kChecksumSize = 16;
// The sealed content is padded to a multiple of this, so that the file size tells little about
// the lengths of the texts inside.
constexpr std::size_t kPadding = 256;

// The derivation gives the cipher key followed by the password check stored in the header.
struct DerivedKey {
  std::array<std::uint8_t, crypto::kAeadKeySize + kCheckSize> bytes{};
  ~DerivedKey() { BurnBytes(bytes.data(), bytes.size()); }
  std::span<const std::uint8_t, crypto::kAeadKeySize> Key() const {
    return std::span(bytes).first<crypto::kAeadKeySize>();
  }
  std::span<const std::uint8_t, kCheckSize> Check() const {
    return std::span(bytes).last<kCheckSize>();
  }
};

crypto::Argon2Result Derive(std::string_view password, std::span<const std::uint8_t> salt,
                            const crypto::Argon2Costs& costs, DerivedKey& derived) {
  const std::span<const std::uint8_t> secret(reinterpret_cast<const std::uint8_t*>(password.data()),
                                             password.size());
  return crypto::Argon2(crypto::Argon2Type::kId, costs, secret, salt, {}, {}, derived.bytes);
}

// A vector whose content is wiped when it goes.
struct SecretBytes {
  std::vector<std::uint8_t> bytes;
  ~SecretBytes() { BurnBytes(bytes.data(), bytes.size()); }
};

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  std::uint8_t diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= a[i] ^ b[i];
  return diff == 0;
}

// The items and the check flag, as sealed. The texts are stored as they are: UTF-8, which the
// caller has checked (FindRefusedText).
void EncodeContent(bool needCheck, const ItemSource& items, std::vector<std::uint8_t>& out) {
  // Sized once, padding included: a growing vector would leave copies of the passwords behind
  // in the memory it gives back, where no wipe reaches them.
  std::size_t size = 1 + 4;
  for (std::size_t i = 0; i < items.Count(); ++i) {
    const ItemView item = items.Item(i);
    size += 8;
    for (std::string_view field : {item.Title, item.User, item.Password, item.Comment}) {
      size += std::min(field.size(), kShortTextMax);
    }
  }
  out.reserve(out.size() + (size + kPadding - 1) / kPadding * kPadding);
  out.push_back(needCheck ? 1 : 0);
  Put32(out, static_cast<std::uint32_t>(items.Count()));
  // Last to first: a reader adds each item before those of an equal title, so the list comes
  // back in the order it had, equal titles included.
  for (std::size_t i = items.Count(); i-- > 0;) {
    const ItemView item = items.Item(i);
    PutDate(out, item.Modified);
    const std::string_view fields[] = {item.Title, item.User, item.Password, item.Comment};
    for (std::string_view field : fields) {
      out.push_back(static_cast<std::uint8_t>(std::min(field.size(), kShortTextMax)));
    }
    for (std::string_view field : fields) {
      const std::string_view kept = field.substr(0, kShortTextMax);
      out.insert(out.end(), kept.begin(), kept.end());
    }
  }
  out.resize((out.size() + kPadding - 1) / kPadding * kPadding, 0);
}

// Only a writer's fault can make sealed content unreadable; it is refused as damage all the same.
// A version-5 document's texts are converted from the classic code page; a version-6 document's
// must be UTF-8.
bool DecodeContent(std::uint8_t version, std::span<const std::uint8_t> content, bool& needCheck,
                   ItemSink& items) {
  ByteReader in(content);
  std::uint8_t flag = 0;
  std::uint32_t count = 0;
  if (!in.U8(flag) || flag > 1 || !in.U32(count)) return false;
  needCheck = flag == 1;
  // Every item takes at least 8 bytes, so the content bounds the count worth reserving.
  items.Reserve(std::min<std::size_t>(count, content.size() / 8),
                content.size() * (StoresUtf8(version) ? 1 : 3));
  // Sized once and wiped on every way out: they hold passwords.
  SecretText converted[4];
  for (SecretText& text : converted) text.text.reserve(3 * kShortTextMax);
  for (std::uint32_t n = 0; n < count; ++n) {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    const std::uint8_t* lens = nullptr;
    if (!in.U16(year) || !in.U8(month) || !in.U8(day) || !in.Bytes(4, lens)) return false;
    if (!IsValidDate(year, month, day)) return false;
    std::string_view texts[4];
    for (int f = 0; f < 4; ++f) {
      const std::uint8_t* text = nullptr;
      if (!in.Bytes(lens[f], text)) return false;
      const std::optional<std::string_view> utf8 = StoredTextView(
          version, {reinterpret_cast<const char*>(text), lens[f]}, converted[f].text);
      if (!utf8) return false;
      texts[f] = *utf8;
    }
    items.Add({texts[0], texts[1], texts[2], texts[3], EncodeDate(year, month, day)});
  }
  const auto rest = in.Rest();
  return std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

bool StrongCostsAllowed(const crypto::Argon2Costs& costs) {
  return costs.passes >= 1 && costs.passes <= kMaxStrongPasses && costs.lanes >= 1 &&
         costs.lanes <= kMaxStrongLanes && costs.memoryKiB >= 8 * costs.lanes &&
         costs.memoryKiB <= kMaxStrongMemoryKiB &&
         std::uint64_t{costs.memoryKiB} * costs.passes <= kMaxStrongWork;
}

int ReadStrongHeader(std::span<const std::uint8_t> file, StrongHeader& header) {
  ByteReader in(file);
  const std::uint8_t* signature = nullptr;
  std::uint8_t kdf = 0;
  std::uint8_t lanes = 0;
  std::uint8_t cipher = 0;
  const std::uint8_t* rest = nullptr;
  if (!in.Bytes(5, signature) || std::memcmp(signature, kMagic, 4) != 0 ||
      (signature[4] != kStrongDocumentVersion && signature[4] != kStrongCodePageVersion) ||
      !in.Masked(header.PassHint) || !in.Masked(header.UserName) || !in.U8(kdf) ||
      !in.U32(header.Costs.passes) || !in.U32(header.Costs.memoryKiB) || !in.U8(lanes)) {
    return kOpenFormatError;
  }
  header.Costs.lanes = lanes;
  if (kdf != kArgon2id || !StrongCostsAllowed(header.Costs)) return kOpenFormatError;
  if (!in.Bytes(kStrongSaltSize, rest) || !in.U8(cipher) || cipher != kAes256Gcm ||
      !in.Bytes(crypto::kAeadNonceSize + kCheckSize, rest)) {
    return kOpenFormatError;
  }
  // A checksum over everything before it tells a damaged header from a wrong password, which
  // would otherwise look alike: both give another password check.
  const std::size_t checked = in.Position();
  const std::uint8_t* stored = nullptr;
  if (!in.Bytes(kChecksumSize, stored)) return kOpenFormatError;
  std::array<std::uint8_t, kChecksumSize> sum{};
  crypto::Blake2bDigest(file.first(checked), sum.data(), sum.size());
  if (!SameBytes(sum, {stored, kChecksumSize})) return kOpenFormatError;
  header.Version = signature[4];
  std::string text;
  if (!StoredText(header.Version, header.PassHint, text)) return kOpenFormatError;
  header.PassHint = std::move(text);
  if (!StoredText(header.Version, header.UserName, text)) return kOpenFormatError;
  header.UserName = std::move(text);
  header.Size = in.Position();
  return kOpenOk;
}

bool EncodeStrongDocument(const TPassList& list, RandomSource& random, crypto::AeadCipher& cipher,
                          std::vector<std::uint8_t>& out) {
  return EncodeStrongDocument(list.Header(), list.MasterPassword, TPassList::Items(list), random,
                              cipher, out);
}

bool EncodeStrongDocument(const DocumentHeader& header, std::string_view password,
                          const ItemSource& items, RandomSource& random, crypto::AeadCipher& cipher,
                          std::vector<std::uint8_t>& out) {
  if (password.size() < kMinMasterPassword || password.size() > kShortTextMax) return false;
  DocumentHeader asStrong = header;
  asStrong.Format = DocumentFormat::kStrong;
  if (FindRefusedText(asStrong, password, items)) return false;
  const crypto::Argon2Costs& costs = header.StrongCosts;
  if (!StrongCostsAllowed(costs)) return false;
  std::array<std::uint8_t, kStrongSaltSize> salt{};
  std::array<std::uint8_t, crypto::kAeadNonceSize> nonce{};
  if (!random.Fill(salt.data(), salt.size()) || !random.Fill(nonce.data(), nonce.size())) {
    return false;
  }
  DerivedKey derived;
  if (Derive(password, salt, costs, derived) != crypto::Argon2Result::kOk) return false;

  out.clear();
  for (std::uint8_t b : kMagic) out.push_back(b);
  out.push_back(kStrongDocumentVersion);
  PutMasked(out, header.PassHint);
  PutMasked(out, header.UserName);
  out.push_back(kArgon2id);
  Put32(out, costs.passes);
  Put32(out, costs.memoryKiB);
  out.push_back(static_cast<std::uint8_t>(costs.lanes));
  out.insert(out.end(), salt.begin(), salt.end());
  out.push_back(kAes256Gcm);
  out.insert(out.end(), nonce.begin(), nonce.end());
  out.insert(out.end(), derived.Check().begin(), derived.Check().end());
  std::array<std::uint8_t, kChecksumSize> sum{};
  crypto::Blake2bDigest(out, sum.data(), sum.size());
  out.insert(out.end(), sum.begin(), sum.end());

  SecretBytes content;
  EncodeContent(header.NeedCheck, items, content.bytes);
  std::vector<std::uint8_t> sealed;
  // The whole header is associated data: no byte of it can change unnoticed.
  if (!cipher.Seal(derived.Key(), nonce, out, content.bytes, sealed)) return false;
  out.insert(out.end(), sealed.begin(), sealed.end());
  return true;
}

int DecodeStrongItems(std::span<const std::uint8_t> file, crypto::AeadCipher& cipher,
                      std::string_view password, DocumentHeader& document, ItemSink& items) {
  StrongHeader header;
  if (const int rc = ReadStrongHeader(file, header); rc != kOpenOk) return rc;
  // Version 5 was keyed with the password's bytes in the classic code page, which it must keep
  // opening with; a password that page cannot hold made no such document.
  SecretText key;
  key.text.reserve(password.size());
  if (!TextToStore(header.Version, password, key.text) || key.text.size() < kMinMasterPassword ||
      key.text.size() > kShortTextMax) {
    return kOpenWrongPassword;
  }
  constexpr std::size_t kSaltAt = 10;  // after the derivation id and costs that follow the name
  const std::size_t tailAt = header.Size - kStrongHeaderTail;
  const auto salt = file.subspan(tailAt + kSaltAt, kStrongSaltSize);
  const auto nonce =
      file.subspan(tailAt + kSaltAt + kStrongSaltSize + 1).first<crypto::kAeadNonceSize>();
  const auto check = file.subspan(header.Size - kChecksumSize - kCheckSize, kCheckSize);

  DerivedKey derived;
  // Within the caps only a lack of memory can stop the derivation: the file is not at fault, and
  // calling it damaged would send the user after a sound document.
  switch (Derive(key.text, salt, header.Costs, derived)) {
    case crypto::Argon2Result::kOk: break;
    case crypto::Argon2Result::kOutOfMemory: return kOpenOutOfMemory;
    case crypto::Argon2Result::kBadParameters: return kOpenFormatError;
  }
  if (!SameBytes(derived.Check(), check)) return kOpenWrongPassword;
  SecretBytes content;
  if (!cipher.Open(derived.Key(), nonce, file.first(header.Size), file.subspan(header.Size),
                   content.bytes)) {
    return kOpenFormatError;
  }
  if (!DecodeContent(header.Version, content.bytes, document.NeedCheck, items)) {
    return kOpenFormatError;
  }
  document.PassHint = std::move(header.PassHint);
  document.UserName = std::move(header.UserName);
  document.Format = DocumentFormat::kStrong;
  document.StrongCosts = header.Costs;
  return kOpenOk;
}

int DecodeStrongDocument(std::span<const std::uint8_t> file, crypto::AeadCipher& cipher,
                         TPassList& list) {
  DocumentHeader header;
  TPassList::Loader loader;
  const int rc = DecodeStrongItems(file, cipher, list.MasterPassword, header, loader);
  if (rc == kOpenOk) loader.Apply(std::move(header), list);
  return rc;
}

}  // namespace kvl
