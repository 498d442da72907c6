// The parts of DocumentSession that deal with other writers of the document's file: the checked
// save with its merge, following the file, and conflict copies (see document_session.h).
#include "core/burn.h"
#include "core/checked_save.h"
#include "core/document_format.h"
#include "lifecycle/conflict_copies.h"
#include "lifecycle/document_session.h"
#include "lifecycle/merge_rules.h"

namespace kvl {
namespace {

// A save that finds another writer's file merges it and tries again; a file that keeps changing
// under every merge is reported as a failed save after this many merges.
constexpr int kMaxMerges = 8;

// True when a document that opened proves the password was its own: strong documents and
// classic ones with password checking.
bool ProvesPassword(const TPassList& list) {
  return list.NeedCheck || list.Format == DocumentFormat::kStrong;
}

void Add(MergeSummary& total, const MergeSummary& one) {
  total.added += one.added;
  total.changed += one.changed;
  total.deleted += one.deleted;
  total.keptTwice += one.keptTwice;
  total.documentDataTaken = total.documentDataTaken || one.documentDataTaken;
  total.documentDataKeptOurs = total.documentDataKeptOurs || one.documentDataKeptOurs;
}

}  // namespace

void DocumentSession::TakeBase(const std::string& fileName, const FileStamp& stamp) {
  baseFile_ = fileName;
  baseStamp_ = stamp;
  base_.Assign(document_);
  declined_.reset();
  savedClassic_ = !fileName.empty() && document_.Format == DocumentFormat::kClassic;
}

bool DocumentSession::DecodeTheirs(const std::string& fileName,
                                   const std::vector<std::uint8_t>& bytes, TPassList& other,
                                   const std::function<void()>& beforeAsking) {
  other.MasterPassword = document_.MasterPassword;
  int result = DecodeDocument(bytes, other);
  // A classic document without password checking opens with any password, as unreadable texts
  // when it is not its own: merged, those would replace every item. Its password is asked for.
  if (result == kOpenOk && !ProvesPassword(other)) result = kOpenWrongPassword;
  // A question or a message waits for the user: no other saver waits for it.
  if (result != kOpenOk && beforeAsking) beforeAsking();
  while (result == kOpenWrongPassword) {
    std::optional<std::string> password =
        ui_.AskPassword(DecodeUserName(bytes), DecodePassHint(bytes));
    if (!password) return false;
    // A wrong password tried before is replaced in place, and the typed one goes wiped.
    AssignSecret(other.MasterPassword, std::string_view(*password).substr(
                                           0, ShortTextSize(*password, kTypedPasswordMax)));
    Burn(*password);
    result = DecodeDocument(bytes, other);
    // What the user typed is taken as theirs' password, checked or not.
    if (result == kOpenOk) break;
  }
  if (result != kOpenOk) {
    ui_.ShowOpenFailed(fileName, result);
    return false;
  }
  return true;
}

bool DocumentSession::SaveTo(const std::string& fileName) {
  const Busy busy(*this);
  if (!ConfirmSaveFormat(fileName)) return false;
  // The file the document was read from expects the stamp it had then; another file picked in
  // the save dialog was agreed to be replaced as it is now.
  FileStamp expected = baseStamp_;
  if (fileName != baseFile_) {
    std::vector<std::uint8_t> now;
    const int rc = ReadStamped(fs_, fileName, now, expected);
    if (rc != 0 && rc != fs_.MissingError()) {
      ui_.ShowSaveFailed(currentFile_);
      return false;
    }
  }
  CheckedSave saver(fs_, random_, fileName);
  for (int merges = 0; merges <= kMaxMerges; ++merges) {
    SaveCheck check;
    const int rc = saver.WriteDocument(expected, document_.Header(), document_.MasterPassword,
                                       TPassList::Items(document_), check);
    if (rc == LockTimeoutError()) {
      ui_.ShowLockTimeout(fileName);
      return false;
    }
    if (rc == TextRejectedError()) {
      // The question waits for the user: no other saver waits for it.
      saver.Release();
      if (!TakeRefusal()) return false;
      continue;
    }
    if (rc != 0) {
      ui_.ShowSaveFailed(currentFile_);
      return false;
    }
    if (!check.changed) {
      TakeBase(fileName, check.stamp);
      RememberFormat(fileName);
      return true;
    }
    if (!check.stamp.exists) {
      // Removed or renamed on disk: perhaps on purpose, so it comes back only when asked for.
      saver.Release();
      if (!ui_.AskSaveRemoved(fileName)) return false;
      expected = FileStamp{};
      continue;
    }
    expected = check.stamp;
    // Only touched (its time set, or written again as it was): nothing to merge.
    if (fileName == baseFile_ && check.stamp.hash == baseStamp_.hash) continue;
    TPassList theirs;
    // Asking for a password may take long: no other saver waits for it.
    if (!DecodeTheirs(fileName, check.current, theirs, [&] { saver.Release(); })) return false;
    TPassList merged;
    merged.Assign(document_);
    // A file the document was not read from has no common base: its items are merged as a copy.
    const MergeSummary summary = fileName == baseFile_
                                     ? MergeChanges(base_, merged, theirs, fileName)
                                     : MergeCopy(merged, theirs, fileName);
    // Theirs is what the document now holds of the file: the base of any later merge, so that
    // none of theirs' changes is taken twice.
    baseFile_ = fileName;
    baseStamp_ = check.stamp;
    base_.Assign(theirs);
    // Theirs brought nothing (saved again by another program, say): ours goes over it as it is.
    if (summary.Empty()) continue;
    // The message waits for the user: no other saver waits for it.
    saver.Release();
    BeginChange();
    document_ = std::move(merged);
    ui_.ShowMerged(DescribeMerge(summary));
    ui_.DocumentReloaded();
  }
  ui_.ShowSaveFailed(currentFile_);
  return false;
}

// A classic document never goes to its file with a character the code page lacks, not even as
// "?": it is made strong when the user agrees, or nothing is written and the changes stay open.
bool DocumentSession::TakeRefusal() {
  const RefusedText refused = RefusedTextOf(document_);
  switch (refused.refusal.reason) {
    case TextRefusal::kNotInCodePage:
      if (document_.Format != DocumentFormat::kClassic || !ui_.AskSaveStrong(refused)) return false;
      TakeFormat(DocumentFormat::kStrong);
      return true;
    case TextRefusal::kTooLong: ui_.ShowTextRefused(refused); return false;
    default: ui_.ShowSaveFailed(currentFile_); return false;
  }
}

bool DocumentSession::FollowFile(double now) {
  if (busy_ || noDocument_ || baseFile_.empty() || baseFile_ != currentFile_) return false;
  FileInfo info;
  // A file gone is left to the next save, which asks before writing it again.
  if (fs_.Stat(currentFile_, info) != 0) return false;
  if (baseStamp_.exists && info == baseStamp_.info) return false;
  if (declined_ && info == *declined_) return false;
  // Unsaved changes wait for the next save, which merges.
  if (changeCount_ != 0) return false;

  std::vector<std::uint8_t> bytes;
  FileStamp stamp;
  if (ReadStamped(fs_, currentFile_, bytes, stamp) != 0) return false;
  if (stamp.hash == baseStamp_.hash && stamp.exists == baseStamp_.exists) {
    // Touched, not changed: the next save expects it as it is now.
    baseStamp_ = stamp;
    return false;
  }
  TPassList theirs;
  theirs.MasterPassword = document_.MasterPassword;
  // A file that cannot prove it opened with our password is left to the next save, which asks.
  // Nor is a classic file where a strong one was (an old copy put back, or a replacement): it is
  // never shown unasked; the next save merges it into the document, which stays strong.
  if (DecodeDocument(bytes, theirs) != kOpenOk || !ProvesPassword(theirs) ||
      (theirs.Format == DocumentFormat::kClassic && formats_ &&
       formats_->WasStrong(currentFile_))) {
    declined_ = stamp.info;
    return false;
  }
  const Busy busy(*this);
  document_ = std::move(theirs);
  TakeBase(currentFile_, stamp);
  // The history led to the document as it was; an undo now would silently drop the other
  // writer's changes.
  ClearHistory();
  MarkOutOfDate(now);
  ui_.DocumentReloaded();
  return true;
}

void DocumentSession::OfferConflictCopies() {
  if (noDocument_ || currentFile_.empty()) return;
  std::vector<std::string> copies =
      findCopies_ ? findCopies_(currentFile_) : ConflictCopiesBeside(currentFile_);
  std::erase_if(copies, [&](const std::string& copy) { return offeredCopies_.count(copy) != 0; });
  if (copies.empty()) return;
  offeredCopies_.insert(copies.begin(), copies.end());
  if (!ui_.AskMergeCopies(currentFile_, static_cast<int>(copies.size()))) return;

  std::vector<std::string> merged;
  std::vector<TPassList> opened;
  for (const std::string& copy : copies) {
    std::vector<std::uint8_t> bytes;
    FileInfo info;
    if (fs_.ReadWhole(copy, bytes, info) != 0) {
      ui_.ShowOpenFailed(copy, kOpenMissing);
      continue;
    }
    TPassList other;
    // Cancel on one copy's password skips that copy only.
    if (!DecodeTheirs(copy, bytes, other)) continue;
    opened.push_back(std::move(other));
    merged.push_back(copy);
  }
  if (opened.empty()) return;

  BeginChange();
  MergeSummary total;
  for (std::size_t i = 0; i < opened.size(); ++i) {
    Add(total, MergeCopy(document_, opened[i], merged[i]));
  }
  ui_.ShowMerged(DescribeMerge(total));
  ui_.DocumentReloaded();
  if (!SaveCurrentFile()) return;
  if (!ui_.AskRemoveCopies(static_cast<int>(merged.size()))) return;
  for (const std::string& copy : merged) fs_.Remove(copy);
}

}  // namespace kvl
