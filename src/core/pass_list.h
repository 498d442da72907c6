// The in-memory password document: the user data and the items in title order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/argon2.h"

// Windows headers turn GetUserName into GetUserNameA; the header reader below keeps its own name
// in every file that includes both.
#ifdef GetUserName
#undef GetUserName
#endif

namespace kvl {

class FileSystem;
class RandomSource;
struct FileStamp;

// Texts are UTF-8 inside the programs; a document stores each in at most this many bytes.
inline constexpr std::size_t kShortTextMax = 255;
// The longest master password worth taking where one is typed to open a document: a classic
// document's 255 code-page bytes take up to three bytes each in UTF-8.
inline constexpr std::size_t kTypedPasswordMax = 3 * kShortTextMax;

// The length of text cut to at most limit bytes without splitting a UTF-8 character; for cutting
// a secret in place, where ShortText's copy would be left behind unwiped.
std::size_t ShortTextSize(std::string_view text, std::size_t limit = kShortTextMax);

// Cuts a text to at most limit bytes without splitting a UTF-8 character.
std::string ShortText(std::string_view text, std::size_t limit = kShortTextMax);

struct TPassItem {
  std::string Title;
  std::string User;
  std::string Password;
  std::string Comment;
  double Modified = 0.0;  // day number; only the calendar date is stored in a file

  TPassItem() = default;
  TPassItem(const TPassItem&) = default;
  TPassItem(TPassItem&&) noexcept = default;
  TPassItem& operator=(const TPassItem&) = default;
  TPassItem& operator=(TPassItem&&) noexcept = default;
  ~TPassItem();

  bool operator==(const TPassItem&) const = default;
};

// The result of an item's last security check; never stored in a file.
struct TSafeStatus {
  std::int32_t MarkCount = 0;  // 0: not checked yet
  std::string Details;
  double AverageMark = 0.0;
  // Marked when the document was opened: last changed before the password period began. It lives
  // with the item, so the mark follows the item wherever inserts and deletes move it, and an
  // edited item (which gets a fresh status) loses it.
  bool OutOfDate = false;

  bool operator==(const TSafeStatus&) const = default;
};

// True when a sorts before b in title order: bytes compared unsigned, with only the letters
// a to z folded to A to Z, and a prefix before the longer text.
bool TitleLess(std::string_view a, std::string_view b);

// A title's first eight bytes as one number that orders as TitleLess does as far as those bytes
// tell: sorting on it settles most comparisons without reading the titles. Titles with equal keys
// need TitleLess.
std::uint64_t TitlePrefix(std::string_view title);

// How a document is written: classic (version 4, the default, readable by every version) or
// strong (version 6: a memory-hard key derivation and authenticated encryption).
enum class DocumentFormat { kClassic, kStrong };

// The least key derivation costs a new strong document gets (cost_fit.h fits more memory to a
// machine with time to spare): two lanes of 64 MiB computed side by side take about the wait of
// one on two cores (a quarter more where we measured: a larger memory misses the caches more
// often), and an attacker pays for both on every guess.
inline constexpr crypto::Argon2Costs kDefaultStrongCosts = {3, 128 * 1024, 2};

// An item as a document being read holds it; the texts last only as long as the call that gives
// them.
struct ItemView {
  std::string_view Title;
  std::string_view User;
  std::string_view Password;
  std::string_view Comment;
  double Modified = 0.0;
};

// Takes the items of a document as they are read, in the file's order. When the read fails
// part-way, what the sink took is thrown away.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  // At most count items follow, whose texts hold at most textBytes bytes in all.
  virtual void Reserve(std::size_t count, std::size_t textBytes) = 0;
  virtual void Add(const ItemView& item) = 0;
};

// Items as a document is written from them: any order will do, since a save puts them in an
// order of its own.
class ItemSource {
 public:
  virtual ~ItemSource() = default;
  virtual std::size_t Count() const = 0;
  // The item at index, from 0; its texts last as long as the source is unchanged.
  virtual ItemView Item(std::size_t index) const = 0;
};

// What a document holds besides its items.
struct DocumentHeader {
  std::string PassHint;
  std::string UserName;
  bool NeedCheck = true;
  DocumentFormat Format = DocumentFormat::kClassic;
  crypto::Argon2Costs StrongCosts = kDefaultStrongCosts;
};

ItemView ViewOf(const TPassItem& item);

// Result codes of TPassList::OpenFile.
enum OpenResult : int {
  kOpenOk = 0,
  kOpenMissing = 1,
  kOpenFormatError = 2,
  kOpenWrongPassword = 3,
  kOpenNewerVersion = 4,
  kOpenOlderVersion = 5,
  // The document may be sound, but this process could not find the memory its key derivation
  // asks for (a strong document): another try with more memory free may open it.
  kOpenOutOfMemory = 6,
};

// Positions are 1-based. Copies of the list (Assign) share the unchanged item data with their
// source; a status reached for change through GetSafeStatus is unshared first, so every copy
// behaves as fully independent.
class TPassList {
  struct Entry;

 public:
  std::string UserName;
  std::string MasterPassword;
  std::string PassHint;
  bool NeedCheck = true;
  // The format SaveFile writes, and for strong documents the derivation costs; OpenFile sets
  // both from the file, so a document is saved as it was read.
  DocumentFormat Format = DocumentFormat::kClassic;
  crypto::Argon2Costs StrongCosts = kDefaultStrongCosts;

  TPassList() = default;
  TPassList(const TPassList&) = delete;
  TPassList& operator=(const TPassList&) = delete;
  TPassList(TPassList&&) noexcept = default;
  TPassList& operator=(TPassList&&) noexcept = default;
  ~TPassList();

  int ItemCount() const { return static_cast<int>(entries_.size()); }

  // Removes every item; the user data stays.
  void InitItems();

  // Null when index is outside 1..ItemCount. The reference stays valid until that item is
  // removed or the list is cleared.
  const TPassItem* GetItem(int index) const;
  const TSafeStatus* GetSafeStatus(int index) const;
  TSafeStatus* GetSafeStatus(int index);

  // Inserts the item before the first item whose title is greater than or equal to its title
  // in title order; returns its position.
  int AddItem(TPassItem item, std::optional<TSafeStatus> status = std::nullopt);

  // Adds many items with fresh statuses; the result is the same as AddItem of each in turn,
  // reached in n log n time.
  void AddItems(std::vector<TPassItem> items);

  // 0: deleted; 1: index out of range, nothing changed.
  int DelItem(int index);

  // Removes the items at the given positions in one pass, where deleting them one by one would
  // move the items after each; positions outside 1..ItemCount are ignored.
  void DelItems(std::vector<int> positions);

  // Replaces the item at index (which loses its status) and returns its new position;
  // 0 when index is out of range, nothing changed.
  int EditItem(int index, TPassItem item);

  // Exact, case-sensitive comparison.
  bool TitleExists(std::string_view title) const;

  // Makes this list an independent copy of source: items in the same order, statuses, user data.
  void Assign(const TPassList& source);

  // Writes the document; 0, or the error code of the failed step. The file under fileName keeps
  // its old content unless the whole new document has been written.
  int SaveFile(const std::string& fileName) const;
  int SaveFile(const std::string& fileName, FileSystem& fs, RandomSource& random) const;

  // Reads the document with MasterPassword; one of OpenResult. Items, PassHint, UserName,
  // NeedCheck, Format and StrongCosts are replaced only when the result is kOpenOk.
  int OpenFile(const std::string& fileName);
  int OpenFile(const std::string& fileName, FileSystem& fs);
  // The same, and the stamp of the file as it was read, which the document's next CheckedSave
  // expects.
  int OpenFile(const std::string& fileName, FileSystem& fs, FileStamp& stamp);

  // Gathers the items of a document being read; Apply then gives them, in title order, and the
  // document's header to a list in one step, so that a failed read leaves the list as it was.
  class Loader final : public ItemSink {
   public:
    Loader() = default;
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;
    ~Loader() override;
    void Reserve(std::size_t count, std::size_t textBytes) override;
    void Add(const ItemView& item) override;
    void Apply(DocumentHeader header, TPassList& list);

   private:
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::uint64_t> prefixes_;  // TitlePrefix of each entry's title
  };

  // The list's document data as a file holds them.
  DocumentHeader Header() const;

  // The list's items as a save writes them.
  class Items final : public ItemSource {
   public:
    explicit Items(const TPassList& list) : list_(list) {}
    std::size_t Count() const override { return list_.entries_.size(); }
    ItemView Item(std::size_t index) const override;

   private:
    const TPassList& list_;
  };

  // The header texts, readable without the password; empty on any failure.
  static std::string GetUserName(const std::string& fileName);
  static std::string GetUserName(const std::string& fileName, FileSystem& fs);
  static std::string GetPassHint(const std::string& fileName);
  static std::string GetPassHint(const std::string& fileName, FileSystem& fs);

 private:
  struct Entry {
    TPassItem Item;
    TSafeStatus Status;
  };
  std::vector<std::shared_ptr<Entry>> entries_;

  // Puts entries in title order, prefixes holding the TitlePrefix of each; of equal titles, a later
  // entry goes before an earlier one, as adding them one by one would place them.
  static void SortEntries(std::vector<std::shared_ptr<Entry>>& entries,
                          const std::vector<std::uint64_t>& prefixes);
};

}  // namespace kvl
