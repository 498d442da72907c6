#include "core/document_format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/burn.h"
#include "core/byte_io.h"
#include "core/code_page.h"
#include "core/dates.h"
#include "core/document_texts.h"
#include "core/safe_write.h"
#include "core/services.h"

namespace kvl {
namespace {

constexpr std::uint8_t kMagic[4] = {'K', 'V', 'L', '!'};

// Weights of the check words, one per byte value, all distinct. Every document written with
// password checking depends on these values and on kMultiplier: they never change.
constexpr std::uint16_t kWeights[256] = {
    0x8503, 0xF44C, 0x58BD, 0x1F41, 0x17F2, 0x15C0, 0x2458, 0x895A, 0xC5B6, 0xEF1F, 0x3255, 0xC493,
    0x2930, 0x2DEA, 0xA798, 0x2CB7, 0xCCC6, 0x4128, 0x31CD, 0xDB1A, 0xC3C6, 0xDA2A, 0x9F5C, 0xE79C,
    0x99C8, 0x11DA, 0xA93C, 0x4BBB, 0x0171, 0x2941, 0x7DDA, 0x49EB, 0x33F2, 0xDDED, 0x21C6, 0x764C,
    0xD5E8, 0xAFAA, 0x5DAA, 0x7970, 0x5B65, 0x46AE, 0x9186, 0xA461, 0xA918, 0xFE6E, 0x1BDE, 0x1792,
    0x18B8, 0xA13F, 0x2858, 0x32ED, 0xF23D, 0x3ED8, 0xC1F8, 0x8D4D, 0xA47A, 0x4F98, 0xA3CC, 0x7F2E,
    0xA9E9, 0x97F4, 0xDEBE, 0xDA89, 0xF568, 0x1DA1, 0x2A93, 0xD662, 0x67A6, 0xCFE8, 0x9246, 0xFD64,
    0x8B84, 0x5967, 0x478B, 0x6205, 0xE1EA, 0x5F9C, 0x9B5F, 0x129A, 0x8CC3, 0x8EC7, 0x23C5, 0xA6E7,
    0x6EB4, 0xC375, 0xFA93, 0xB807, 0xA690, 0xA773, 0x9AA9, 0x6F53, 0x05DC, 0xDEF6, 0x6997, 0x6140,
    0x9B69, 0x7BF2, 0xDA2E, 0x4039, 0x1441, 0x8A4B, 0x0696, 0x55C0, 0x4FA6, 0xA8F3, 0xA844, 0xBC9B,
    0x492F, 0xFDC2, 0xB336, 0x10C3, 0x87CB, 0xD540, 0x5AB4, 0xD82A, 0xD7B1, 0x0019, 0x786E, 0x0C80,
    0x1108, 0xFBB1, 0x3C7A, 0x53E8, 0x4615, 0x1D3E, 0x7D46, 0xD588, 0x0F73, 0xB155, 0x9E1B, 0xD115,
    0x6E0E, 0x9E83, 0x7916, 0x1537, 0x7E0A, 0x74BE, 0xC2EC, 0x5DD5, 0x85A4, 0x4DC8, 0x432E, 0x066D,
    0xEEF1, 0x0641, 0xB5ED, 0x0A14, 0xCAE8, 0x1682, 0x962D, 0x0657, 0xE91A, 0x5DEE, 0x185F, 0xDC91,
    0x54BA, 0xF145, 0x56F7, 0xA115, 0xEACD, 0x24A2, 0xEE5A, 0x1304, 0x1F84, 0xE03B, 0x771A, 0x44E3,
    0xED34, 0x82C2, 0x10CF, 0xA050, 0xB92E, 0x4443, 0x0B8E, 0x1A27, 0x0A1C, 0xC71C, 0x4BD5, 0xCD12,
    0x801F, 0x7D69, 0x6CE1, 0x7C27, 0x0861, 0x72D4, 0x8483, 0xB1D2, 0x9BAC, 0x58F8, 0x2978, 0x833A,
    0x25E3, 0xDC30, 0xA5C6, 0x5AA6, 0x317B, 0x6E33, 0x4160, 0x1F53, 0x435D, 0x5F0B, 0x0DC5, 0x2CB1,
    0x1D63, 0x6EF8, 0xB960, 0x48FC, 0xA671, 0x5976, 0xA9F7, 0x253F, 0xEFB7, 0x9DAC, 0xC8D1, 0x5EF5,
    0xB9FF, 0x6E6A, 0x01AB, 0x6376, 0x0BE9, 0xA6E5, 0x45D8, 0xED85, 0x96C6, 0x089B, 0x3983, 0x9DE0,
    0xC38B, 0xF8C2, 0x0519, 0x067C, 0x1B4B, 0x754E, 0xEA9A, 0x93A7, 0x6DA4, 0x2AEA, 0x1865, 0x64C2,
    0x78EE, 0xCD83, 0xE0AB, 0x14BA, 0x008C, 0x0F8A, 0xBBA4, 0x4363, 0x0F40, 0x21C9, 0x5B77, 0x03D4,
    0x7B7D, 0xE945, 0xAFF1, 0x0607,
};
constexpr std::uint32_t kMultiplier = 48271;

std::uint8_t Byte(std::string_view s, std::size_t oneBased) {
  return static_cast<std::uint8_t>(s[oneBased - 1]);
}

// Sum of |s(i+t) - s(j-t)| for t = 0 and then while i + t < j - t.
unsigned Distance(std::string_view s, std::size_t i, std::size_t j) {
  unsigned sum = 0;
  for (std::size_t t = 0; t == 0 || i + t < j - t; ++t) {
    sum += static_cast<unsigned>(std::abs(int{Byte(s, i + t)} - int{Byte(s, j - t)}));
  }
  return sum;
}

// The cell order of one block: the t-th byte of a block goes to cell Order[t]. The holes are
// visited row by row, then the grille is turned a quarter turn clockwise, four times.
std::array<std::uint8_t, kBlockSize> CellOrder(const Grille& grille) {
  std::array<std::uint8_t, kBlockSize> order{};
  Grille g = grille;
  std::size_t t = 0;
  for (int turn = 0; turn < 4; ++turn) {
    for (std::uint8_t cell = 0; cell < kBlockSize; ++cell) {
      if (g[cell] != 0 && t < kBlockSize) order[t++] = cell;
    }
    Grille turned{};
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) turned[c * 6 + (5 - r)] = g[r * 6 + c];
    }
    g = turned;
  }
  return order;
}

class KeyStream {
 public:
  explicit KeyStream(std::string_view key) : key_(key) {}
  std::uint8_t Next() {
    const auto b = static_cast<std::uint8_t>(key_[pos_]);
    pos_ = pos_ + 1 == key_.size() ? 0 : pos_ + 1;
    return b;
  }

 private:
  std::string_view key_;
  std::size_t pos_ = 0;
};

// Random bytes drawn from the source in large batches.
class RandomBytes {
 public:
  explicit RandomBytes(RandomSource& source) : source_(source) {}
  ~RandomBytes() { BurnBytes(buffer_.data(), buffer_.size()); }
  bool Next(std::uint8_t& out) {
    if (pos_ == buffer_.size()) {
      if (!source_.Fill(buffer_.data(), buffer_.size())) return false;
      pos_ = 0;
    }
    out = buffer_[pos_++];
    return true;
  }
  // A uniform value below bound (bound > 0), without modulo bias.
  bool Below(std::uint32_t bound, std::uint32_t& out) {
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    for (;;) {
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) {
        std::uint8_t b = 0;
        if (!Next(b)) return false;
        v = (v << 8) | b;
      }
      if (v < limit) {
        out = v % bound;
        return true;
      }
    }
  }

 private:
  RandomSource& source_;
  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t pos_ = 4096;
};

// Magic and version; 0 when they are those of a document this program reads (version set to
// which), else the open result.
int ReadSignature(ByteReader& in, std::uint8_t& version) {
  const std::uint8_t* magic = nullptr;
  if (!in.Bytes(4, magic) || !in.U8(version) || std::memcmp(magic, kMagic, 4) != 0) {
    return kOpenFormatError;
  }
  if (version > kStrongDocumentVersion) return kOpenNewerVersion;
  if (version < kDocumentVersion) return kOpenOlderVersion;
  return kOpenOk;
}

}  // namespace

Grille DeriveGrille(std::string_view s) {
  const std::size_t len = s.size();
  if (len < kMinMasterPassword) return {};  // no grille: callers refuse such passwords first
  const std::size_t n = std::min<std::size_t>(2 * len - 3, 6);
  const std::size_t h = n / 2;
  std::array<unsigned, 7> g{};  // g[1..6]
  for (std::size_t e = 1; e <= h; ++e) g[e] = Distance(s, 1, len - h + e) % 256;
  for (std::size_t e = h + 1; e <= n; ++e) g[e] = Distance(s, e - h + 1, len) % 256;
  for (std::size_t e = n + 1; e <= 6; ++e) g[e] = g[e - n];

  Grille grille{};
  auto hole = [&grille](int r, int c) { grille[(r - 1) * 6 + (c - 1)] = 1; };
  static constexpr int kPairs[6][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
  for (int p = 0; p < 6; ++p) {
    const int k = kPairs[p][0];
    const int l = kPairs[p][1];
    const unsigned v = g[p + 1];
    switch (v % 4) {
      case 0: hole(l, k); break;
      case 1: hole(7 - k, l); break;
      case 2: hole(7 - l, 7 - k); break;
      default: hole(k, 7 - l); break;
    }
    if (k != l) {
      switch ((v / 4) % 4) {
        case 0: hole(k, l); break;
        case 1: hole(l, 7 - k); break;
        case 2: hole(7 - k, 7 - l); break;
        default: hole(7 - l, k); break;
      }
    }
  }
  return grille;
}

std::uint16_t CheckWordA(std::string_view password) {
  std::uint32_t sum = 0;
  for (char c : password) sum += kWeights[static_cast<std::uint8_t>(c)];
  return static_cast<std::uint16_t>(sum);
}

std::uint16_t CheckWordB(std::string_view password) {
  std::uint32_t sum = 0;
  std::uint32_t power = 1;
  for (char c : password) {
    power *= kMultiplier;
    sum += kWeights[static_cast<std::uint8_t>(c)] * power;
  }
  return static_cast<std::uint16_t>(sum);
}

bool EncodeDocument(const TPassList& list, RandomSource& random, std::vector<std::uint8_t>& out) {
  return EncodeDocument(list.Header(), list.MasterPassword, TPassList::Items(list), random, out);
}

namespace {

enum class Encoded { kOk, kTextRefused, kPasswordRejected, kRandomFailure };

// A classic document. Its texts are converted in the one pass that writes them: a text the code
// page cannot hold stops it (the caller finds which with FindRefusedText).
Encoded EncodeClassic(const DocumentHeader& header, std::string_view password,
                      const ItemSource& items, RandomSource& random,
                      std::vector<std::uint8_t>& out) {
  // Every document keeps opening with the password it was made with: in the code page's bytes.
  SecretText keyBytes;
  keyBytes.text.reserve(password.size());
  if (!TextToStore(kDocumentVersion, password, keyBytes.text)) return Encoded::kTextRefused;
  const std::string_view keyText = keyBytes.text;
  if (keyText.size() < kMinMasterPassword || keyText.size() > kShortTextMax) {
    return Encoded::kPasswordRejected;
  }
  std::string hint;
  std::string name;
  if (!TextToStore(kDocumentVersion, header.PassHint, hint) ||
      !TextToStore(kDocumentVersion, header.UserName, name)) {
    return Encoded::kTextRefused;
  }
  const auto order = CellOrder(DeriveGrille(keyText));
  KeyStream key(keyText);
  RandomBytes rnd(random);

  // Sized once: a vector that grows by doubling copies the document several times over and, at
  // its last step, holds it twice.
  std::size_t size = kMaxClassicHeaderSize;
  for (std::size_t i = 0; i < items.Count(); ++i) {
    const ItemView item = items.Item(i);
    std::size_t text = 0;
    for (std::string_view field : {item.Title, item.User, item.Password, item.Comment}) {
      text += std::min(field.size(), kShortTextMax);
    }
    size += 8 + BlockCount(text) * kBlockSize;
  }
  out.clear();
  out.reserve(size);
  for (std::uint8_t b : kMagic) out.push_back(b);
  out.push_back(kDocumentVersion);
  PutMasked(out, hint);
  out.push_back(header.NeedCheck ? 1 : 0);
  Put16(out, header.NeedCheck ? CheckWordA(keyText) : 0);
  Put16(out, header.NeedCheck ? CheckWordB(keyText) : 0);
  PutMasked(out, name);
  out.push_back(0);
  const auto count = static_cast<std::uint32_t>(items.Count());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));

  // The items go out in a fresh random order on every save.
  std::vector<std::uint32_t> positions(count);
  for (std::uint32_t i = 0; i < count; ++i) positions[i] = i;
  for (std::uint32_t i = count; i > 1; --i) {
    std::uint32_t j = 0;
    if (!rnd.Below(i, j)) return Encoded::kRandomFailure;
    std::swap(positions[i - 1], positions[j]);
  }

  // Sized once for the longest item and wiped on every way out: a string that grew would free its
  // earlier buffers with item texts in them.
  SecretText plain;
  std::string& text = plain.text;
  text.reserve(kMaxItemBlocks * kBlockSize);
  SecretText field;
  field.text.reserve(3 * kShortTextMax);
  std::array<std::uint8_t, kBlockSize> x{};
  struct WipeBlock {
    std::array<std::uint8_t, kBlockSize>& block;
    ~WipeBlock() { BurnBytes(block.data(), block.size()); }
  } wipeBlock{x};
  for (std::uint32_t position : positions) {
    const ItemView item = items.Item(position);
    PutDate(out, item.Modified);
    text.clear();
    for (std::string_view utf8 : {item.Title, item.User, item.Password, item.Comment}) {
      const std::optional<std::string_view> stored =
          TextToStoreView(kDocumentVersion, utf8, field.text);
      if (!stored) {
        out.clear();
        return Encoded::kTextRefused;
      }
      const std::string_view bytes = *stored;
      const std::size_t len = std::min(bytes.size(), kShortTextMax);
      out.push_back(static_cast<std::uint8_t>(len));
      text.append(bytes.substr(0, len));
    }
    const std::size_t blocks = BlockCount(text.size());
    while (text.size() < blocks * kBlockSize) {
      std::uint8_t filler = 0;
      if (!rnd.Next(filler)) return Encoded::kRandomFailure;
      text.push_back(static_cast<char>(filler));
    }
    for (std::size_t b = 0; b < blocks; ++b) {
      for (std::size_t t = 0; t < kBlockSize; ++t) {
        x[t] = static_cast<std::uint8_t>(text[b * kBlockSize + t]) ^ key.Next();
      }
      const std::size_t base = out.size();
      out.resize(base + kBlockSize);
      for (std::size_t t = 0; t < kBlockSize; ++t) out[base + order[t]] = x[t];
    }
  }
  return Encoded::kOk;
}

}  // namespace

bool EncodeDocument(const DocumentHeader& header, std::string_view password,
                    const ItemSource& items, RandomSource& random, std::vector<std::uint8_t>& out) {
  if (header.Format == DocumentFormat::kStrong) {
    return EncodeStrongDocument(header, password, items, random, crypto::SystemCipher(), out);
  }
  return EncodeClassic(header, password, items, random, out) == Encoded::kOk;
}

int DecodeDocumentItems(std::span<const std::uint8_t> file, std::string_view password,
                        DocumentHeader& header, ItemSink& items) {
  ByteReader in(file);
  std::uint8_t version = 0;
  if (int rc = ReadSignature(in, version); rc != kOpenOk) return rc;
  if (version == kStrongDocumentVersion || version == kStrongCodePageVersion) {
    return DecodeStrongItems(file, crypto::SystemCipher(), password, header, items);
  }

  std::uint8_t flag = 0;
  std::uint16_t wordA = 0;
  std::uint16_t wordB = 0;
  if (!in.Masked(header.PassHint) || !in.U8(flag) || !in.U16(wordA) || !in.U16(wordB)) {
    return kOpenFormatError;
  }
  if (flag > 1) return kOpenFormatError;
  // The document was keyed with the password's bytes in the code page; a password the page
  // cannot hold made no classic document.
  SecretText keyBytes;
  keyBytes.text.reserve(password.size());
  if (!TextToStore(kDocumentVersion, password, keyBytes.text) ||
      keyBytes.text.size() < kMinMasterPassword || keyBytes.text.size() > kShortTextMax) {
    return kOpenWrongPassword;
  }
  const std::string_view key = keyBytes.text;
  if (flag == 1 && (CheckWordA(key) != wordA || CheckWordB(key) != wordB)) {
    return kOpenWrongPassword;
  }
  std::uint8_t reserved = 0;
  std::int32_t count = 0;
  if (!in.Masked(header.UserName) || !in.U8(reserved) || reserved != 0 || !in.I32(count)) {
    return kOpenFormatError;
  }
  header.NeedCheck = flag == 1;
  header.Format = DocumentFormat::kClassic;
  std::string utf8;
  StoredText(version, header.PassHint, utf8);
  header.PassHint = std::move(utf8);
  StoredText(version, header.UserName, utf8);
  header.UserName = std::move(utf8);

  const auto order = CellOrder(DeriveGrille(key));
  KeyStream keyStream(key);
  // Every item takes at least 44 bytes, so the file bounds the count worth reserving.
  items.Reserve(
      std::min<std::size_t>(count > 0 ? static_cast<std::size_t>(count) : 0, in.Remaining() / 44),
      in.Remaining() * 3);
  // Sized once for the longest item and wiped on every way out, a damaged item's early return
  // included: a string that grew would free its earlier buffers with item texts in them.
  SecretText plain;
  std::string& text = plain.text;
  text.reserve(kMaxItemBlocks * kBlockSize);
  SecretText converted[4];
  for (SecretText& field : converted) field.text.reserve(3 * kShortTextMax);
  for (std::int32_t n = 0; n < count; ++n) {
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    const std::uint8_t* len = nullptr;
    if (!in.U16(year) || !in.U8(month) || !in.U8(day) || !in.Bytes(4, len)) {
      return kOpenFormatError;
    }
    if (!IsValidDate(year, month, day)) return kOpenFormatError;
    const std::size_t total = std::size_t{len[0]} + len[1] + len[2] + len[3];
    const std::size_t blocks = BlockCount(total);
    const std::uint8_t* data = nullptr;
    if (!in.Bytes(blocks * kBlockSize, data)) return kOpenFormatError;
    text.resize(blocks * kBlockSize);
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::uint8_t* block = data + b * kBlockSize;
      for (std::size_t t = 0; t < kBlockSize; ++t) {
        text[b * kBlockSize + t] = static_cast<char>(block[order[t]] ^ keyStream.Next());
      }
    }
    const std::string_view all = text;
    std::size_t at = 0;
    std::string_view texts[4];
    // Most items are ASCII throughout: one look at all four texts.
    const bool ascii = IsAscii(all.substr(0, std::size_t{len[0]} + len[1] + len[2] + len[3]));
    for (int f = 0; f < 4; ++f) {
      const std::string_view stored = all.substr(at, len[f]);
      // A classic text always converts.
      texts[f] = ascii ? stored : *StoredTextView(version, stored, converted[f].text);
      at += len[f];
    }
    items.Add({texts[0], texts[1], texts[2], texts[3], EncodeDate(year, month, day)});
  }
  return kOpenOk;
}

int DecodeDocument(std::span<const std::uint8_t> file, TPassList& list) {
  DocumentHeader header;
  TPassList::Loader loader;
  const int rc = DecodeDocumentItems(file, list.MasterPassword, header, loader);
  if (rc == kOpenOk) loader.Apply(std::move(header), list);
  return rc;
}

int EncodeDocumentFile(const DocumentHeader& header, std::string_view password,
                       const ItemSource& items, RandomSource& random,
                       std::vector<std::uint8_t>& out) {
  if (header.Format == DocumentFormat::kClassic) {
    switch (EncodeClassic(header, password, items, random, out)) {
      case Encoded::kOk: return 0;
      case Encoded::kTextRefused: return TextRejectedError();
      case Encoded::kPasswordRejected: return PasswordRejectedError();
      case Encoded::kRandomFailure: return RandomFailureError();
    }
  }
  if (FindRefusedText(header, password, items)) return TextRejectedError();
  SecretText keyBytes;
  keyBytes.text.reserve(password.size());
  TextToStore(VersionWritten(header.Format), password, keyBytes.text);
  if (keyBytes.text.size() < kMinMasterPassword || keyBytes.text.size() > kShortTextMax) {
    return PasswordRejectedError();
  }
  return EncodeDocument(header, password, items, random, out) ? 0 : RandomFailureError();
}

int SaveDocumentFile(const std::string& fileName, const DocumentHeader& header,
                     std::string_view password, const ItemSource& items, FileSystem& fs,
                     RandomSource& random) {
  std::vector<std::uint8_t> bytes;
  if (const int rc = EncodeDocumentFile(header, password, items, random, bytes); rc != 0) {
    return rc;
  }
  return WriteFileSafely(fs, random, fileName, bytes);
}

std::uint8_t DocumentVersionOf(std::span<const std::uint8_t> file) {
  ByteReader in(file);
  std::uint8_t version = 0;
  return ReadSignature(in, version) == kOpenOk ? version : 0;
}

std::string DecodeUserName(std::span<const std::uint8_t> file) {
  ByteReader in(file);
  std::uint8_t version = 0;
  std::uint8_t hintLen = 0;
  std::string name;
  if (ReadSignature(in, version) != kOpenOk || !in.U8(hintLen)) return {};
  // The classic header puts the check flag and words between the hint and the name.
  in.Seek(std::size_t{hintLen} + (version == kDocumentVersion ? 11 : 6));
  std::string utf8;
  if (!in.Masked(name) || !StoredText(version, name, utf8)) return {};
  return utf8;
}

std::string DecodePassHint(std::span<const std::uint8_t> file) {
  ByteReader in(file);
  std::uint8_t version = 0;
  std::string hint;
  std::string utf8;
  if (ReadSignature(in, version) != kOpenOk || !in.Masked(hint) ||
      !StoredText(version, hint, utf8)) {
    return {};
  }
  return utf8;
}

}  // namespace kvl
