// The update check's rules: the button, the result lines and the offered entries, driven by the
// user's clicks and by the download's events. The dialog shows this state after each call; the
// download runs behind the Download interface, so the rules are tested with a fake.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/update_list.h"

namespace kvl::update {

// The transfer of the list. Each start carries a ticket; the events it reports later name that
// ticket, so an event of a transfer already aborted (still queued) is told apart and dropped.
class Download {
 public:
  virtual ~Download() = default;
  // Begins fetching url in the background.
  virtual void Start(int ticket, const std::string& url) = 0;
  // Stops the running transfer; no event of it is reported afterwards.
  virtual void Abort() = 0;
};

class UpdateCheck {
 public:
  UpdateCheck(const UpdateTexts& texts, Download& download, std::string url)
      : texts_(texts), download_(download), url_(std::move(url)) {}

  // FormShow: no entries, not checking, the button ready to check.
  void FormShow();
  // btnCheck: starts a check, or aborts the one running.
  void btnCheckClick();
  // The dialog goes: a running transfer is stopped.
  void FormClose();

  // The download's events; percent as ProgressPercent gives it.
  void Progress(int ticket, int percent);
  void DoneFile(int ticket, std::string_view bytes);
  void Error(int ticket);

  // The address an entry button acts on; nothing when no entry (or no such entry) is selected.
  std::optional<std::string> ShowUrl(int selected) const;
  std::optional<std::string> DownUrl(int selected) const;

  bool Checking() const { return checking_; }
  bool Downloading() const { return running_ != 0; }
  const std::string& CheckCaption() const { return checking_ ? texts_.Abort : texts_.Check; }
  const std::string& CheckHint() const { return checking_ ? texts_.AbortHint : texts_.CheckHint; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<TUpSoft>& Softs() const { return softs_; }

 private:
  bool Current(int ticket) const { return running_ != 0 && ticket == running_; }
  void Analyse(std::string_view bytes);
  void ReplaceFirstLine(const std::string& line);

  const UpdateTexts& texts_;
  Download& download_;
  std::string url_;
  bool checking_ = false;
  int lastTicket_ = 0;
  int running_ = 0;  // the ticket of the transfer under way, 0 when none
  std::vector<std::string> lines_;
  std::vector<std::string> names_;
  std::vector<TUpSoft> softs_;
};

}  // namespace kvl::update
