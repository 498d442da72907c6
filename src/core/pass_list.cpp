#include "core/pass_list.h"

#include <algorithm>
#include <array>

#include "core/burn.h"
#include "core/document_format.h"
#include "core/file_stamp.h"
#include "core/safe_write.h"
#include "core/services.h"

namespace kvl {
namespace {

constexpr std::array<std::uint8_t, 256> MakeFoldTable() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
  return t;
}
constexpr auto kFold = MakeFoldTable();

}  // namespace

std::size_t ShortTextSize(std::string_view text, std::size_t limit) {
  std::size_t end = std::min(text.size(), limit);
  // Back to the start of a UTF-8 sequence the cut would split (at most three continuation bytes).
  for (std::size_t back = 0; end < text.size() && end > 0 && back < 3; ++back) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) break;
    --end;
  }
  return end;
}

std::string ShortText(std::string_view text, std::size_t limit) {
  return std::string(text.substr(0, ShortTextSize(text, limit)));
}

TPassItem::~TPassItem() {
  Burn(Password);
  Burn(User);
  Burn(Comment);
  Burn(Title);
}

bool TitleLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t x = kFold[static_cast<std::uint8_t>(a[i])];
    const std::uint8_t y = kFold[static_cast<std::uint8_t>(b[i])];
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::uint64_t TitlePrefix(std::string_view title) {
  // Byte values are shifted up by one so that a missing byte (a shorter title) sorts below every
  // byte; the two top values share 255, and the key stops there so that ties go to TitleLess.
  std::uint64_t prefix = 0;
  bool open = true;
  for (std::size_t b = 0; b < 8; ++b) {
    unsigned v = 0;
    if (open && b < title.size()) v = kFold[static_cast<std::uint8_t>(title[b])] + 1u;
    if (v >= 255) {
      v = 255;
      open = false;
    }
    prefix = prefix << 8 | v;
  }
  return prefix;
}

ItemView ViewOf(const TPassItem& item) {
  return {item.Title, item.User, item.Password, item.Comment, item.Modified};
}

TPassList::~TPassList() {
  Burn(MasterPassword);
}

void TPassList::InitItems() {
  entries_.clear();
}

const TPassItem* TPassList::GetItem(int index) const {
  if (index < 1 || index > ItemCount()) return nullptr;
  return &entries_[index - 1]->Item;
}

const TSafeStatus* TPassList::GetSafeStatus(int index) const {
  if (index < 1 || index > ItemCount()) return nullptr;
  return &entries_[index - 1]->Status;
}

TSafeStatus* TPassList::GetSafeStatus(int index) {
  if (index < 1 || index > ItemCount()) return nullptr;
  std::shared_ptr<Entry>& entry = entries_[index - 1];
  // The status is about to change: a copy shared with another list must become our own.
  if (entry.use_count() > 1) entry = std::make_shared<Entry>(*entry);
  return &entry->Status;
}

int TPassList::AddItem(TPassItem item, std::optional<TSafeStatus> status) {
  // Before the first entry whose title is not less than the new one: equal titles go first.
  const auto at = std::partition_point(
      entries_.begin(), entries_.end(),
      [&item](const std::shared_ptr<Entry>& e) { return TitleLess(e->Item.Title, item.Title); });
  const auto placed = entries_.insert(
      at, std::make_shared<Entry>(Entry{std::move(item), status.value_or(TSafeStatus{})}));
  return static_cast<int>(placed - entries_.begin()) + 1;
}

void TPassList::SortEntries(std::vector<std::shared_ptr<Entry>>& entries,
                            const std::vector<std::uint64_t>& prefixes) {
  // Sorting happens on small keys held side by side, and only ties look at the titles.
  struct Key {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Key> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    keys[i] = {prefixes[i], static_cast<std::uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [&entries](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const std::string& ta = entries[a.index]->Item.Title;
    const std::string& tb = entries[b.index]->Item.Title;
    if (TitleLess(ta, tb)) return true;
    if (TitleLess(tb, ta)) return false;
    return a.index > b.index;
  });
  std::vector<std::shared_ptr<Entry>> sorted;
  sorted.reserve(entries.size());
  for (const Key& k : keys) sorted.push_back(std::move(entries[k.index]));
  entries = std::move(sorted);
  // The keys hold the first bytes of every title.
  BurnBytes(keys.data(), keys.size() * sizeof(Key));
}

void TPassList::AddItems(std::vector<TPassItem> items) {
  std::vector<std::shared_ptr<Entry>> added;
  std::vector<std::uint64_t> prefixes;
  added.reserve(items.size());
  prefixes.reserve(items.size());
  for (TPassItem& item : items) {
    prefixes.push_back(TitlePrefix(item.Title));
    added.push_back(std::make_shared<Entry>(Entry{std::move(item), TSafeStatus{}}));
  }
  SortEntries(added, prefixes);
  BurnBytes(prefixes.data(), prefixes.size() * sizeof(std::uint64_t));
  if (entries_.empty()) {
    entries_ = std::move(added);
    return;
  }
  auto less = [](const std::shared_ptr<Entry>& a, const std::shared_ptr<Entry>& b) {
    return TitleLess(a->Item.Title, b->Item.Title);
  };
  std::vector<std::shared_ptr<Entry>> merged;
  merged.reserve(entries_.size() + added.size());
  // On equal titles std::merge takes the first range first: the new items before the old.
  std::merge(std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
             std::make_move_iterator(entries_.begin()), std::make_move_iterator(entries_.end()),
             std::back_inserter(merged), less);
  entries_ = std::move(merged);
}

void TPassList::Loader::Reserve(std::size_t count, std::size_t /*textBytes*/) {
  entries_.reserve(count);
  prefixes_.reserve(count);
}

void TPassList::Loader::Add(const ItemView& view) {
  auto entry = std::make_shared<Entry>();
  TPassItem& item = entry->Item;
  item.Title = view.Title;
  item.User = view.User;
  item.Password = view.Password;
  item.Comment = view.Comment;
  item.Modified = view.Modified;
  entries_.push_back(std::move(entry));
  // Taken now, while the title is at hand: sorting later need not visit every entry again.
  prefixes_.push_back(TitlePrefix(view.Title));
}

TPassList::Loader::~Loader() {
  // The keys hold the first bytes of every title, whether or not the read succeeded.
  BurnBytes(prefixes_.data(), prefixes_.size() * sizeof(std::uint64_t));
}

void TPassList::Loader::Apply(DocumentHeader header, TPassList& list) {
  SortEntries(entries_, prefixes_);
  list.entries_ = std::move(entries_);
  list.PassHint = std::move(header.PassHint);
  list.UserName = std::move(header.UserName);
  list.NeedCheck = header.NeedCheck;
  list.Format = header.Format;
  // A classic file names no costs: those the list had stay for a later strong save.
  if (header.Format == DocumentFormat::kStrong) list.StrongCosts = header.StrongCosts;
}

int TPassList::DelItem(int index) {
  if (index < 1 || index > ItemCount()) return 1;
  entries_.erase(entries_.begin() + (index - 1));
  return 0;
}

void TPassList::DelItems(std::vector<int> positions) {
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  auto next = positions.begin();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    while (next != positions.end() && *next < static_cast<int>(i) + 1) ++next;
    if (next != positions.end() && *next == static_cast<int>(i) + 1) continue;
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_.resize(kept);
}

int TPassList::EditItem(int index, TPassItem item) {
  if (DelItem(index) != 0) return 0;
  return AddItem(std::move(item));
}

bool TPassList::TitleExists(std::string_view title) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [title](const std::shared_ptr<Entry>& e) { return e->Item.Title == title; });
}

void TPassList::Assign(const TPassList& source) {
  if (&source == this) return;
  entries_ = source.entries_;
  UserName = source.UserName;
  AssignSecret(MasterPassword, source.MasterPassword);
  PassHint = source.PassHint;
  NeedCheck = source.NeedCheck;
  Format = source.Format;
  StrongCosts = source.StrongCosts;
}

int TPassList::SaveFile(const std::string& fileName) const {
  return SaveFile(fileName, SystemFileSystem(), SystemRandom());
}

DocumentHeader TPassList::Header() const {
  return {PassHint, UserName, NeedCheck, Format, StrongCosts};
}

ItemView TPassList::Items::Item(std::size_t index) const {
  return ViewOf(list_.entries_[index]->Item);
}

int TPassList::SaveFile(const std::string& fileName, FileSystem& fs, RandomSource& random) const {
  return SaveDocumentFile(fileName, Header(), MasterPassword, Items(*this), fs, random);
}

int TPassList::OpenFile(const std::string& fileName) {
  return OpenFile(fileName, SystemFileSystem());
}

int TPassList::OpenFile(const std::string& fileName, FileSystem& fs) {
  if (!fs.FileExists(fileName)) return kOpenMissing;
  std::vector<std::uint8_t> bytes;
  // A file that exists but cannot be read is no readable document.
  if (fs.ReadFile(fileName, SIZE_MAX, bytes) != 0) return kOpenFormatError;
  return DecodeDocument(bytes, *this);
}

int TPassList::OpenFile(const std::string& fileName, FileSystem& fs, FileStamp& stamp) {
  stamp = FileStamp{};
  if (!fs.FileExists(fileName)) return kOpenMissing;
  std::vector<std::uint8_t> bytes;
  if (ReadStamped(fs, fileName, bytes, stamp) != 0) return kOpenFormatError;
  return DecodeDocument(bytes, *this);
}

std::string TPassList::GetUserName(const std::string& fileName) {
  return GetUserName(fileName, SystemFileSystem());
}

std::string TPassList::GetUserName(const std::string& fileName, FileSystem& fs) {
  std::vector<std::uint8_t> head;
  if (fs.ReadFile(fileName, kMaxHeaderSize, head) != 0) return {};
  return DecodeUserName(head);
}

std::string TPassList::GetPassHint(const std::string& fileName) {
  return GetPassHint(fileName, SystemFileSystem());
}

std::string TPassList::GetPassHint(const std::string& fileName, FileSystem& fs) {
  std::vector<std::uint8_t> head;
  if (fs.ReadFile(fileName, kMaxHeaderSize, head) != 0) return {};
  return DecodePassHint(head);
}

}  // namespace kvl
