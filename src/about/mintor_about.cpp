/*
 * Shows Mintor's about box, with its template and control numbers fixed. OnInit sets the program
 * icon, gives the product name a bold font it creates and owns, and makes the web and mail labels
 * into links. The font lives until the destructor deletes it.
 */
#include "about/mintor_about.h"

#include "about/mintor_about_ids.h"
#include "win/link_label.h"

namespace kvl::about {
namespace {

// The program's own icon is its first icon resource.
constexpr int kProgramIcon = 1;
constexpr char kMailScheme[] = "mailto:";

}  // namespace

TfrmAbout::TfrmAbout(std::string site, std::string mail)
    : Dialog(IDD_MINTOR_ABOUT), site_(std::move(site)), mail_(std::move(mail)) {}

// nameFont_ is null unless OnInit created a font, so only a real font is deleted.
TfrmAbout::~TfrmAbout() {
  if (nameFont_ != nullptr) ::DeleteObject(nameFont_);
}

bool TfrmAbout::OnInit() {
  const auto icon = static_cast<HICON>(::LoadImageA(
      ::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgramIcon), IMAGE_ICON, 32, 32, LR_SHARED));
  ::SendMessageA(Item(IDC_ABOUT_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);

  nameFont_ =
      ::CreateFontA(-19, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
  ::SendMessageA(Item(IDC_PRODUCT_NAME), WM_SETFONT, reinterpret_cast<WPARAM>(nameFont_), FALSE);
  win::AddHint(Item(IDC_PRODUCT_NAME), "Mintor");

  // The mail link shows the address without its scheme.
  const std::string shownMail =
      mail_.rfind(kMailScheme, 0) == 0 ? mail_.substr(sizeof kMailScheme - 1) : mail_;
  SetItemText(IDC_LBL_WEB, site_);
  SetItemText(IDC_LBL_MAIL, shownMail);
  lblWeb_.Attach(Item(IDC_LBL_WEB), site_, "Welcome to visit our website");
  // The mail link opens the full address with its scheme, while its label shows it without.
  lblMail_.Attach(Item(IDC_LBL_MAIL), mail_, "You can contact us via e-mail");
  CenterOnScreen();
  return true;
}

// The box lives on the stack only for the modal run.
void ShowMintorAbout(HWND owner, const std::string& site, const std::string& mail) {
  TfrmAbout box(site, mail);
  box.RunModal(owner);
}

}  // namespace kvl::about
