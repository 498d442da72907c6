// The main window's document and what happens to it: opening, saving, closing, quitting and the
// end of the Windows session. The rules live here; the window answers the questions they ask
// through SessionUi (message boxes, file dialogs, the password dialog) and redraws what changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/pass_list.h"
#include "core/services.h"
#include "core/undo_stack.h"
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
  // The message of an OpenFile result (1 to 5) for fileName.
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

  // Makes a new, empty, never-saved document in format (strong ones with the default costs)
  // after closing the current one; false when the close was refused.
  bool NewDocument(const std::string& userName, const std::string& password,
                   const std::string& hint, bool needCheck,
                   DocumentFormat format = DocumentFormat::kClassic);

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

 private:
  bool SaveTo(const std::string& fileName);
  // The save dialog's choice becomes the document's name (and LastFile) and format; false on
  // Cancel.
  bool ChooseFileName();
  std::optional<SaveChoice> AskSaveFile();
  void TakeFormat(DocumentFormat format);
  // Writes the document under its name, then its backups; the document counts as unchanged.
  bool SaveCurrentFile();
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
};

}  // namespace kvl
