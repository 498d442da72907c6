// Mintor's about box (TfrmAbout): icon, name, version and the maker's two links.
#pragma once

#include <windows.h>

#include <string>

#include "win/dialog.h"
#include "win/link_label.h"

namespace kvl::about {

class TfrmAbout final : public win::Dialog {
 public:
  // site is the maker's web address; mail the support address as a "mailto:" link.
  TfrmAbout(std::string site, std::string mail);
  ~TfrmAbout() override;

 protected:
  bool OnInit() override;

 private:
  std::string site_;
  std::string mail_;
  win::LinkLabel lblWeb_;
  win::LinkLabel lblMail_;
  HFONT nameFont_ = nullptr;
};

// Shows the box modally over owner until the user presses OK.
void ShowMintorAbout(HWND owner, const std::string& site, const std::string& mail);

}  // namespace kvl::about
