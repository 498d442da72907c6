#include "update/update_check.h"

namespace kvl::update {

void UpdateCheck::FormShow() {
  softs_.clear();
  names_.clear();
  checking_ = false;
}

void UpdateCheck::btnCheckClick() {
  if (!checking_) {
    checking_ = true;
    lines_ = {texts_.Reading};
    running_ = ++lastTicket_;
    download_.Start(running_, url_);
    return;
  }
  if (running_ != 0) download_.Abort();
  running_ = 0;
  lines_.push_back(texts_.Aborted);
  checking_ = false;
}

void UpdateCheck::FormClose() {
  if (running_ != 0) download_.Abort();
  running_ = 0;
}

void UpdateCheck::ReplaceFirstLine(const std::string& line) {
  if (!lines_.empty()) lines_.erase(lines_.begin());
  lines_.push_back(line);
}

void UpdateCheck::Progress(int ticket, int percent) {
  if (!Current(ticket) || percent < 0) return;
  ReplaceFirstLine(Fill(texts_.ReadingFormat, std::to_string(percent) + "%"));
}

void UpdateCheck::DoneFile(int ticket, std::string_view bytes) {
  if (!Current(ticket)) return;
  running_ = 0;
  ReplaceFirstLine(Fill(texts_.ReadingFormat, texts_.Done));
  Analyse(bytes);
}

void UpdateCheck::Error(int ticket) {
  if (!Current(ticket)) return;
  // The button and the flag stay: the next click aborts and resets them.
  running_ = 0;
  lines_.push_back(texts_.Failed);
}

void UpdateCheck::Analyse(std::string_view bytes) {
  lines_.push_back(texts_.Analysing);
  softs_.clear();
  names_.clear();
  UpdateList list = AnalyseList(bytes, texts_);
  softs_ = std::move(list.Softs);
  names_ = std::move(list.Names);
  // The total line and "Finished" come after the analysing line is marked done; both are in
  // the list's lines, which is where they appear.
  if (lines_.size() > 1) lines_[1] = texts_.Analysing + texts_.Done;
  lines_.insert(lines_.end(), list.Lines.begin(), list.Lines.end());
  checking_ = false;
}

std::optional<std::string> UpdateCheck::ShowUrl(int selected) const {
  if (selected < 0 || static_cast<std::size_t>(selected) >= softs_.size()) return std::nullopt;
  return softs_[static_cast<std::size_t>(selected)].ShowUrl;
}

std::optional<std::string> UpdateCheck::DownUrl(int selected) const {
  if (selected < 0 || static_cast<std::size_t>(selected) >= softs_.size()) return std::nullopt;
  return softs_[static_cast<std::size_t>(selected)].DownUrl;
}

}  // namespace kvl::update
