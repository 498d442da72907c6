// A SessionUi for tests: answers the session's questions from queues and records what it was told.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/document_texts.h"
#include "lifecycle/document_session.h"

namespace kvl {

// Answers the session's questions from queues and records what it was told.
class ScriptedUi final : public SessionUi {
 public:
  // A file picked in the save dialog, and the file type picked beside it (none: left as offered).
  struct Picked {
    std::string file;
    std::optional<DocumentFormat> format = std::nullopt;
  };
  std::deque<SaveAnswer> saveAnswers;
  std::deque<std::optional<Picked>> saveFiles;
  std::vector<DocumentFormat> offered;  // the file type each save dialog came up with
  int formatChanges = 0;
  std::deque<std::optional<std::string>> passwords;
  std::vector<std::string> log;
  std::vector<std::string> outOfDate;
  std::pair<bool, bool> stacks{true, true};  // Undo and Redo as last told
  std::vector<TUndoStack::PushResult> warnings;
  std::function<void()> onPassword;         // runs as the password is asked for
  std::function<void()> onMerged;           // runs as a merge is told
  std::deque<bool> yesNo;                   // answers to the yes/no questions, in the order asked
  std::deque<SaveAnswer> downgradeAnswers;  // to saving classic over a file that was strong
  std::deque<bool> strongAnswers;           // to saving strong a text classic cannot hold

  SaveAnswer AskSaveChanges(const std::string& file) override {
    log.push_back("ask-save " + file);
    return Next(saveAnswers, SaveAnswer::kCancel);
  }
  std::optional<SaveChoice> ChooseSaveFile(const std::string& suggested,
                                           DocumentFormat format) override {
    log.push_back("choose " + suggested);
    offered.push_back(format);
    const std::optional<Picked> picked = Next(saveFiles, std::optional<Picked>());
    if (!picked) return std::nullopt;
    return SaveChoice{picked->file, picked->format.value_or(format)};
  }
  void ShowSaveFailed(const std::string& file) override { log.push_back("save-failed " + file); }
  std::optional<std::string> AskPassword(const std::string& user, const std::string&) override {
    log.push_back("password for " + user);
    if (onPassword) onPassword();
    return Next(passwords, std::optional<std::string>());
  }
  void ShowOpenFailed(const std::string& file, int result) override {
    log.push_back("open-failed " + std::to_string(result) + " " + file);
  }
  void ShowOutOfDate(const std::vector<std::string>& titles) override { outOfDate = titles; }
  void ShowUndoMemoryWarning(TUndoStack::PushResult result) override { warnings.push_back(result); }
  void DocumentReplaced() override { log.push_back("replaced"); }
  void FormatChanged() override { ++formatChanges; }
  void UndoStacksChanged(bool canUndo, bool canRedo) override { stacks = {canUndo, canRedo}; }
  void BackupDocument(const std::string& file) override { log.push_back("backup " + file); }
  void ShowMerged(const std::string& text) override {
    log.push_back("merged: " + text);
    if (onMerged) onMerged();
  }
  void ShowLockTimeout(const std::string& file) override { log.push_back("lock-timeout " + file); }
  bool AskSaveRemoved(const std::string& file) override {
    log.push_back("ask-removed " + file);
    return Next(yesNo, false);
  }
  bool AskMergeCopies(const std::string& file, int count) override {
    log.push_back("ask-copies " + std::to_string(count) + " " + file);
    return Next(yesNo, false);
  }
  bool AskRemoveCopies(int count) override {
    log.push_back("ask-remove-copies " + std::to_string(count));
    return Next(yesNo, false);
  }
  void DocumentReloaded() override { log.push_back("reloaded"); }
  bool AskOpenDowngraded(const std::string& file) override {
    log.push_back("ask-open-classic " + file);
    return Next(yesNo, false);
  }
  SaveAnswer AskSaveDowngraded(const std::string& file) override {
    log.push_back("ask-save-classic " + file);
    return Next(downgradeAnswers, SaveAnswer::kCancel);
  }
  void DocumentConverted(const std::string& classicFile, const std::string& file) override {
    log.push_back("converted " + classicFile + " to " + file);
  }
  // "ask-strong title of bank: U+0416", "refused master password: U+0000"
  bool AskSaveStrong(const RefusedText& text) override {
    log.push_back("ask-strong " + Describe(text));
    return Next(strongAnswers, false);
  }
  void ShowTextRefused(const RefusedText& text) override {
    log.push_back("refused " + Describe(text));
  }

 private:
  static std::string Describe(const RefusedText& text) {
    std::string where(TextFieldName(text.refusal.field));
    if (!text.title.empty()) where += " of " + text.title;
    return where + ": " + CodePointName(text.refusal.codePoint);
  }

  template <typename T>
  static T Next(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    // Moved out: a copy would leave the queue to free a typed password unwiped.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
  }
};

}  // namespace kvl
