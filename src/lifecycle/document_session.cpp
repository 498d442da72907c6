#include "lifecycle/document_session.h"

#include "core/burn.h"
#include "core/cost_fit.h"
#include "settings/day_math.h"

namespace kvl {

void DocumentSession::OpenDocument(const std::string& fileName, double now) {
  const Busy busy(*this);
  const std::string userName = TPassList::GetUserName(fileName, fs_);
  const std::string hint = TPassList::GetPassHint(fileName, fs_);
  if (userName.empty()) {
    ui_.ShowOpenFailed(fileName, kOpenFormatError);
    return;
  }
  std::optional<std::string> password = ui_.AskPassword(userName, hint);
  if (!password) return;

  TPassList opened;
  opened.MasterPassword = ShortText(*password, kTypedPasswordMax);
  // The typed password is not needed again: whatever the open gives, it goes wiped.
  Burn(*password);
  FileStamp stamp;
  const int result = opened.OpenFile(fileName, fs_, stamp);
  if (result != kOpenOk) {
    ui_.ShowOpenFailed(fileName, result);
    return;
  }
  // Warned before anything of it is shown; a classic document opened on purpose is still asked
  // about before it is saved classic.
  if (opened.Format == DocumentFormat::kClassic && formats_ && formats_->WasStrong(fileName) &&
      !ui_.AskOpenDowngraded(fileName)) {
    return;
  }
  if (!CloseDocument()) return;

  document_ = std::move(opened);
  noDocument_ = false;
  currentFile_ = fileName;
  settings_.LastFile = currentFile_;
  TakeBase(fileName, stamp);
  if (document_.Format == DocumentFormat::kStrong) RememberFormat(fileName);
  offeredCopies_.clear();

  const std::vector<std::string> oldTitles = MarkOutOfDate(now);
  ui_.DocumentReplaced();
  if (!oldTitles.empty()) ui_.ShowOutOfDate(oldTitles);
  OfferConflictCopies();
}

std::vector<std::string> DocumentSession::MarkOutOfDate(double now) {
  std::vector<std::string> oldTitles;
  if (!settings_.CheckDate) return oldTitles;
  // Old: last changed on or before the day the password period began.
  const double limit = AddDays(-settings_.DateNum, now);
  for (int i = 1; i <= document_.ItemCount(); ++i) {
    if (CompareDays(limit, document_.GetItem(i)->Modified) != 1) {
      document_.GetSafeStatus(i)->OutOfDate = true;
      oldTitles.push_back(document_.GetItem(i)->Title);
    }
  }
  return oldTitles;
}

bool DocumentSession::NewDocument(const std::string& userName, const std::string& password,
                                  const std::string& hint, bool needCheck, DocumentFormat format) {
  if (!CloseDocument()) return false;
  noDocument_ = false;
  document_.InitItems();
  document_.UserName = ShortText(userName);
  // The closed document's password stays in the list's buffer until it is replaced.
  AssignSecret(document_.MasterPassword,
               std::string_view(password).substr(0, ShortTextSize(password)));
  document_.PassHint = ShortText(hint);
  document_.NeedCheck = needCheck;
  document_.Format = format;
  if (format == DocumentFormat::kStrong) document_.StrongCosts = FittedCosts();
  TakeBase({}, {});
  offeredCopies_.clear();
  ui_.DocumentReplaced();
  return true;
}

bool DocumentSession::CloseDocument() {
  const Busy busy(*this);
  if (!noDocument_ && changeCount_ != 0) {
    switch (ui_.AskSaveChanges(currentFile_)) {
      case SaveAnswer::kCancel: return false;
      case SaveAnswer::kNo: break;
      case SaveAnswer::kYes: {
        if (currentFile_.empty()) {
          std::optional<SaveChoice> chosen = AskSaveFile();
          if (!chosen) return false;
          currentFile_ = chosen->FileName;
          TakeFormat(chosen->Format);
        }
        // A failed save keeps the document open: closing it would lose the changes.
        if (!SaveTo(currentFile_)) return false;
        break;
      }
    }
  }
  noDocument_ = true;
  settings_.LastFile = currentFile_;
  currentFile_.clear();
  TakeBase({}, {});
  changeCount_ = 0;
  ClearHistory();
  ui_.DocumentReplaced();
  return true;
}

bool DocumentSession::Save() {
  if (noDocument_) return false;
  const Busy busy(*this);
  if (currentFile_.empty() && !ChooseFileName()) return false;
  if (!SaveCurrentFile()) return false;
  OfferConflictCopies();
  return true;
}

bool DocumentSession::SaveAs() {
  if (noDocument_) return false;
  const Busy busy(*this);
  if (!ChooseFileName() || !SaveCurrentFile()) return false;
  OfferConflictCopies();
  return true;
}

std::optional<SaveChoice> DocumentSession::AskSaveFile() {
  return ui_.ChooseSaveFile(document_.UserName + ".kvl", document_.Format);
}

bool DocumentSession::ChooseFileName() {
  std::optional<SaveChoice> chosen = AskSaveFile();
  if (!chosen) return false;
  currentFile_ = chosen->FileName;
  settings_.LastFile = currentFile_;
  // Strong picked for a strong document whose costs are below today's: the user's way to have
  // them fitted anew, as the document node suggests.
  if (chosen->Format == DocumentFormat::kStrong && document_.Format == DocumentFormat::kStrong &&
      StrongCostsBelowDefaults(document_.StrongCosts)) {
    RefitCosts();
  }
  TakeFormat(chosen->Format);
  return true;
}

// A strong document keeps its costs; one made strong takes costs fitted to this machine.
void DocumentSession::TakeFormat(DocumentFormat format) {
  if (document_.Format == format) return;
  document_.Format = format;
  if (format == DocumentFormat::kStrong) document_.StrongCosts = FittedCosts();
  ui_.FormatChanged();
}

crypto::Argon2Costs DocumentSession::FittedCosts() {
  return fitCosts_ ? fitCosts_() : kDefaultStrongCosts;
}

// The node tells weak costs: it follows when they change.
void DocumentSession::RefitCosts() {
  const crypto::Argon2Costs fitted = FittedCosts();
  if (fitted == document_.StrongCosts) return;
  document_.StrongCosts = fitted;
  ui_.FormatChanged();
}

bool DocumentSession::ConfirmSaveFormat(const std::string& fileName) {
  if (document_.Format == DocumentFormat::kClassic && formats_ && formats_->WasStrong(fileName)) {
    switch (ui_.AskSaveDowngraded(fileName)) {
      case SaveAnswer::kCancel: return false;
      case SaveAnswer::kYes: TakeFormat(DocumentFormat::kStrong); break;
      case SaveAnswer::kNo: break;
    }
  }
  // Costs far below today's were fitted to an older machine, made by an older version or set by
  // hand: the save draws a new salt anyway, so it takes fitted costs without a word.
  if (document_.Format == DocumentFormat::kStrong && StrongCostsWeak(document_.StrongCosts)) {
    RefitCosts();
  }
  return true;
}

void DocumentSession::RememberFormat(const std::string& fileName) {
  if (formats_) formats_->Remember(fileName, document_.Format == DocumentFormat::kStrong);
}

bool DocumentSession::SaveCurrentFile() {
  const std::string classicFile = savedClassic_ ? baseFile_ : std::string();
  if (!SaveTo(currentFile_)) return false;
  if (settings_.AutoBack) ui_.BackupDocument(currentFile_);
  changeCount_ = 0;
  if (!classicFile.empty() && document_.Format == DocumentFormat::kStrong) {
    ui_.DocumentConverted(classicFile, currentFile_);
  }
  return true;
}

TUndoStack::PushResult DocumentSession::BeginChange() {
  const TUndoStack::PushResult result = PushSnapshot(undo_);
  ++changeCount_;
  redo_.Clear();
  ReportStacks();
  return result;
}

bool DocumentSession::Undo() {
  return Step(undo_, redo_, -1);
}

bool DocumentSession::Redo() {
  return Step(redo_, undo_, +1);
}

// Undo and redo alike: the document trades places with the newest snapshot of from.
bool DocumentSession::Step(TUndoStack& from, TUndoStack& to, int change) {
  std::unique_ptr<TPassList> target = from.Pop();
  if (!target) return false;
  PushSnapshot(to);
  changeCount_ += change;
  // The format is no edit: the snapshot's is the one the document had when it was taken.
  const DocumentFormat format = document_.Format;
  const crypto::Argon2Costs costs = document_.StrongCosts;
  document_.Assign(*target);
  document_.Format = format;
  document_.StrongCosts = costs;
  ReportStacks();
  return true;
}

bool DocumentSession::BeginQuit() {
  if (quitting_) return false;
  if (!CloseDocument()) return false;
  quitting_ = true;
  return true;
}

bool DocumentSession::QueryEndSession() {
  return CloseDocument();
}

void DocumentSession::ApplyUndoLimit(int steps) {
  undo_.SetCapacity(steps);
  redo_.SetCapacity(steps);
}

void DocumentSession::ClearHistory() {
  undo_.Clear();
  redo_.Clear();
  ReportStacks();
}

TUndoStack::PushResult DocumentSession::PushSnapshot(TUndoStack& stack) {
  auto snapshot = std::make_unique<TPassList>();
  snapshot->Assign(document_);
  const TUndoStack::PushResult result = stack.Push(std::move(snapshot));
  if (result != TUndoStack::PushResult::kPushed) ui_.ShowUndoMemoryWarning(result);
  return result;
}

void DocumentSession::ReportStacks() {
  ui_.UndoStacksChanged(undo_.Count() > 0, redo_.Count() > 0);
}

}  // namespace kvl
