// The main window's document and what happens to it: opening, saving, closing, quitting and the
// end of the Windows session. The rules live here; the window answers the questions they ask
// through SessionUi (message boxes, file dialogs, the password dialog) and redraws what changed.
//
// Other writers: a sync service, kvl, or a second Korvale may replace the document's file while
// it is open. The session keeps the stamp of the file as it was read or last written, and the
// document as it was then (the base); a save replaces the file only while it still has that stamp
// (CheckedSave), else it reads the other writer's file, merges it into the document three-way
// against the base as one undo step, tells the user, and saves the merge. A file removed or
// renamed on disk is written again only when the user says so.
//
// Following the file: the window calls FollowFile about every 2 seconds and when it is activated.
// It costs one Stat (size and last-write time); only when those differ from the stamp is the file
// read and hashed. A document without unsaved changes then takes the file as it is now, without a
// question (with the same master password; a file that does not open with it is left alone until
// the next save, which asks for its password). A document with unsaved changes is left as it is:
// its next save merges. FollowFile does nothing while another step of the session is running (a
// message box of a save runs the window's timer too), and the window calls it only while no modal
// dialog is open.
//
// Conflict copies: after an open and after Save or Save as, copies a sync service left beside the
// document are offered for merging (one question for all); the merged ones are removed only after
// the merged document was saved and the user agreed.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/file_stamp.h"
#include "core/pass_list.h"
#include "core/services.h"
#include "core/undo_stack.h"
#include "lifecycle/refused_text.h"
#include "settings/format_memory.h"
#include "settings/settings.h"

namespace kvl {

enum class SaveAnswer { kYes, kNo, kCancel };

// What the save dialog answered: the file, and the format of the file type picked beside it.
struct SaveChoice {
  std::string FileName;
  DocumentFormat Format = DocumentFormat::kClassic;
};

class SessionUi {
 public:
  virtual ~SessionUi() = default;
  // currentFile is empty for a document never saved.
  virtual SaveAnswer AskSaveChanges(const std::string& currentFile) = 0;
  // The save file dialog, offering suggestedName with the file type of format picked; nullopt
  // on Cancel.
  virtual std::optional<SaveChoice> ChooseSaveFile(const std::string& suggestedName,
                                                   DocumentFormat format) = 0;
  virtual void ShowSaveFailed(const std::string& currentFile) = 0;
  // The open dialog for a document of userName; the entered password, or nullopt on Cancel.
  virtual std::optional<std::string> AskPassword(const std::string& userName,
                                                 const std::string& hint) = 0;
  // The message of an OpenFile result (1 to 6) for fileName.
  virtual void ShowOpenFailed(const std::string& fileName, int result) = 0;
  // The reminder of passwords older than the password period.
  virtual void ShowOutOfDate(const std::vector<std::string>& titles) = 0;
  // The document was opened, made or closed: the tree and the actions follow.
  virtual void DocumentReplaced() = 0;
  // The save dialog gave the open document another format.
  virtual void FormatChanged() {}
  // The undo or redo stack changed: Undo and Redo are enabled exactly when theirs holds a step.
  // Told on every route that changes them, opens and closes included.
  virtual void UndoStacksChanged(bool /*canUndo*/, bool /*canRedo*/) {}
  // A snapshot found too little memory (never called with kPushed): a change, an undo and a redo
  // warn alike.
  virtual void ShowUndoMemoryWarning(TUndoStack::PushResult /*result*/) {}
  // Backup copies after a successful save, when they are on.
  virtual void BackupDocument(const std::string& /*fileName*/) {}
  // What a merge took from another writer's file or from conflict copies, as DescribeMerge says.
  virtual void ShowMerged(const std::string& text) = 0;
  // Another saver held the document for the whole lock wait: nothing was written.
  virtual void ShowLockTimeout(const std::string& fileName) = 0;
  // The document's file was removed or renamed on disk: save it again under its name?
  virtual bool AskSaveRemoved(const std::string& fileName) = 0;
  // count conflict copies lie beside the document: merge them in?
  virtual bool AskMergeCopies(const std::string& fileName, int count) = 0;
  // The merge of count copies was saved: remove those copies?
  virtual bool AskRemoveCopies(int count) = 0;
  // The document's items were replaced by another writer's (a reload or a merge); the window
  // redraws and keeps the selected item by its title.
  virtual void DocumentReloaded() { DocumentReplaced(); }
  // fileName had strong protection when this program last saw it and now opens as classic:
  // perhaps replaced by someone who could write it. True: show it anyway.
  virtual bool AskOpenDowngraded(const std::string& fileName) = 0;
  // The classic document is about to be saved over fileName, which had strong protection: kYes
  // saves it strong, kNo classic, kCancel not at all.
  virtual SaveAnswer AskSaveDowngraded(const std::string& fileName) = 0;
  // A classic document read from or written to classicFile was just saved as strong as fileName
  // (the same file or another). Its master password is unchanged, and every classic copy left
  // behind gives it away: the window recommends a new one and offers to remove the classic
  // backups of both names.
  virtual void DocumentConverted(const std::string& /*classicFile*/,
                                 const std::string& /*fileName*/) {}
  // A save of the classic document met a text the classic code page cannot hold: true saves the
  // document with strong protection instead (a conversion as any other), false writes nothing.
  virtual bool AskSaveStrong(const RefusedText& text) = 0;
  // A save met a text its format cannot store and no other format helps with (longer than a
  // strong document keeps): nothing was written.
  virtual void ShowTextRefused(const RefusedText& text) = 0;
};

class DocumentSession {
 public:
  DocumentSession(Settings& settings, SessionUi& ui, FileSystem& fs, RandomSource& random)
      : settings_(settings), ui_(ui), fs_(fs), random_(random) {}

  TPassList& Document() { return document_; }
  const TPassList& Document() const { return document_; }
  TUndoStack& UndoStack() { return undo_; }
  TUndoStack& RedoStack() { return redo_; }
  bool NoDocument() const { return noDocument_; }
  const std::string& CurrentFile() const { return currentFile_; }
  int ChangeCount() const { return changeCount_; }

  // Opens fileName, asking for its password; today is the day number of now.
  void OpenDocument(const std::string& fileName, double now);

  // Makes a new, empty, never-saved document in format (strong ones with fitted costs) after
  // closing the current one; false when the close was refused.
  bool NewDocument(const std::string& userName, const std::string& password,
                   const std::string& hint, bool needCheck, DocumentFormat format);

  // True when the caller may go on. A changed document is offered for saving first; a failed
  // save keeps the document open and answers false, so nothing is lost.
  bool CloseDocument();

  // false: cancelled or failed, the document stays changed. Save keeps the document's format;
  // the save dialog (of Save as, or of a document never saved) may pick the other one. The
  // format is no edit: the document takes it at once, with the name, undo and redo keep it, and
  // only a successful save makes the document count as unchanged.
  bool Save();
  bool SaveAs();

  // The protocol of every change: snapshot on the undo stack, one more change, no redo.
  // The caller changes the document afterwards.
  TUndoStack::PushResult BeginChange();
  bool Undo();
  bool Redo();

  // The first half of quitting: false when the program keeps running. A second request while
  // one is in progress answers false as well.
  bool BeginQuit();
  bool Quitting() const { return quitting_; }

  // Windows asks whether the log-on may end.
  bool QueryEndSession();

  // The undo depth follows the setting (0: no limit).
  void ApplyUndoLimit(int steps);

  // Takes another writer's version of the open file when the document has no unsaved changes
  // (see the top of this file); today is the day number of now. True when the document was
  // reloaded.
  bool FollowFile(double now);

  // Lists the conflict copies beside a document (ConflictCopiesBeside unless a test replaces it).
  using CopyFinder = std::function<std::vector<std::string>(const std::string& documentPath)>;
  void SetCopyFinder(CopyFinder finder) { findCopies_ = std::move(finder); }

  // Which files were strong when last opened or saved (none remembered when unset).
  void SetFormatMemory(FormatMemory* memory) { formats_ = memory; }
  // The key derivation costs for a document made strong here: a new one, a converted one, and
  // one whose costs are far below the defaults, re-keyed at its next save. Unset: the defaults.
  using CostFitter = std::function<crypto::Argon2Costs()>;
  void SetCostFitter(CostFitter fitter) { fitCosts_ = std::move(fitter); }

 private:
  // Marks a session step in progress, during which FollowFile does nothing.
  class Busy {
   public:
    explicit Busy(DocumentSession& session) : session_(session), was_(session.busy_) {
      session.busy_ = true;
    }
    ~Busy() { session_.busy_ = was_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    DocumentSession& session_;
    bool was_;
  };

  // The checked save of the document to fileName, merging another writer's file first when
  // there is one; false when it failed or the user cancelled (the message is shown).
  bool SaveTo(const std::string& fileName);
  // Reads other (another writer's file of fileName) with the document's password, else one the
  // user gives (beforeAsking runs first); false on Cancel or a file that does not open (told).
  bool DecodeTheirs(const std::string& fileName, const std::vector<std::uint8_t>& bytes,
                    TPassList& other, const std::function<void()>& beforeAsking = {});
  // The file and document as now read or written become the base of the next save.
  void TakeBase(const std::string& fileName, const FileStamp& stamp);
  // Marks the items last changed before the password period began; their titles.
  std::vector<std::string> MarkOutOfDate(double now);
  void OfferConflictCopies();
  // The save dialog's choice becomes the document's name (and LastFile) and format; false on
  // Cancel.
  bool ChooseFileName();
  std::optional<SaveChoice> AskSaveFile();
  void TakeFormat(DocumentFormat format);
  crypto::Argon2Costs FittedCosts();
  void RefitCosts();
  // Before a save to fileName: a classic document over a file that was strong is saved so only
  // when the user says so, and weak costs are replaced; false on Cancel.
  bool ConfirmSaveFormat(const std::string& fileName);
  void RememberFormat(const std::string& fileName);
  // Writes the document under its name, then its backups; the document counts as unchanged.
  bool SaveCurrentFile();
  // A write refused a text of the document: true when the user had the classic document made
  // strong, so that the write can be tried again; else it was told and nothing is written.
  bool TakeRefusal();
  bool Step(TUndoStack& from, TUndoStack& to, int change);
  void ClearHistory();
  void ReportStacks();
  TUndoStack::PushResult PushSnapshot(TUndoStack& stack);

  Settings& settings_;
  SessionUi& ui_;
  FileSystem& fs_;
  RandomSource& random_;
  TPassList document_;
  TUndoStack undo_;
  TUndoStack redo_;
  bool noDocument_ = true;
  std::string currentFile_;
  int changeCount_ = 0;
  bool quitting_ = false;
  bool busy_ = false;
  // The file the base belongs to (empty for a document never read or written), its stamp then,
  // and the document as it was read or last written there.
  std::string baseFile_;
  FileStamp baseStamp_;
  TPassList base_;
  // The file's size and time when FollowFile last read a version it could not take (another
  // password), so that it is not read again every 2 seconds.
  std::optional<FileInfo> declined_;
  // Conflict copies already offered for this document: each is asked about once.
  std::set<std::string> offeredCopies_;
  CopyFinder findCopies_;
  FormatMemory* formats_ = nullptr;
  CostFitter fitCosts_;
  // The document was classic when last read or written: a strong save of it is a conversion.
  bool savedClassic_ = false;
};

}  // namespace kvl
