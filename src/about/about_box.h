// The about box (TfrmAbout) of Korvale and of Mintor: the program's icon, name and version and
// the maker's two links.
#pragma once

#include <windows.h>

#include <string>

#include "win/dialog.h"
#include "win/link_label.h"

namespace kvl::about {

// What sets one program's box apart from the other's.
struct AboutLook {
  int templateId;
  const char* nameHint;  // shown over the program's name; empty for none
  const char* webHint;
};

class TfrmAbout final : public win::Dialog {
 public:
  // site is the maker's web address; mail the support address as a "mailto:" link.
  TfrmAbout(const AboutLook& look, std::string site, std::string mail);
  ~TfrmAbout() override;

 protected:
  bool OnInit() override;

 private:
  const AboutLook& look_;
  std::string site_;
  std::string mail_;
  win::LinkLabel btnWeb_;
  win::LinkLabel btnMail_;
  HFONT nameFont_ = nullptr;
};

// Show the program's box modally over owner until the user presses OK. Each program compiles in
// its own box's template (about/korvale_about.rc or about/mintor_about.rc).
void ShowKorvaleAbout(HWND owner, const std::string& site, const std::string& mail);
void ShowMintorAbout(HWND owner, const std::string& site, const std::string& mail);

}  // namespace kvl::about
