/*
 * Shows the about box of either program from one dialog class, with an AboutLook picking the
 * template and the two hint texts. OnInit sets the icon, gives the name a bold font, and turns the
 * web and mail labels into links. The font is created there, owned by the box and released in the
 * destructor. ShowKorvaleAbout and ShowMintorAbout each build their own look and run the box
 * modally.
 */
#include "about/about_box.h"

#include "about/about_ids.h"

namespace kvl::about {
namespace {

// Both programs' own icon is their icon resource 1 (skins/skin_art.h, generator/mintor_ids.h).
constexpr int kProgramIcon = 1;
constexpr char kMailScheme[] = "mailto:";
constexpr char kMailHint[] = "You can contact us via e-mail";

}  // namespace

TfrmAbout::TfrmAbout(const AboutLook& look, std::string site, std::string mail)
    : Dialog(look.templateId), look_(look), site_(std::move(site)), mail_(std::move(mail)) {}

// nameFont_ stays null when OnInit never ran or CreateFontA failed, so only a font that was really
// created is deleted.
TfrmAbout::~TfrmAbout() {
  if (nameFont_ != nullptr) ::DeleteObject(nameFont_);
}

bool TfrmAbout::OnInit() {
  // LR_SHARED lets the system manage the icon, so the box never destroys it.
  const auto icon = static_cast<HICON>(::LoadImageA(
      ::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kProgramIcon), IMAGE_ICON, 32, 32, LR_SHARED));
  ::SendMessageA(Item(IDC_ABOUT_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);

  nameFont_ =
      ::CreateFontA(-19, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
  ::SendMessageA(Item(IDC_PRODUCT_NAME), WM_SETFONT, reinterpret_cast<WPARAM>(nameFont_), FALSE);
  // An empty nameHint, as Korvale's look passes, adds no hint at all.
  if (*look_.nameHint != '\0') win::AddHint(Item(IDC_PRODUCT_NAME), look_.nameHint);

  // The mail link shows the address without its scheme.
  const std::string shownMail =
      mail_.rfind(kMailScheme, 0) == 0 ? mail_.substr(sizeof kMailScheme - 1) : mail_;
  SetItemText(IDC_ABOUT_WEB, site_);
  SetItemText(IDC_ABOUT_MAIL, shownMail);
  btnWeb_.Attach(Item(IDC_ABOUT_WEB), site_, look_.webHint);
  // The link's target keeps the full "mailto:" address while its text shows the shorter one.
  btnMail_.Attach(Item(IDC_ABOUT_MAIL), mail_, kMailHint);
  CenterOnScreen();
  return true;
}

void ShowKorvaleAbout(HWND owner, const std::string& site, const std::string& mail) {
  // look_ refers to this local, which is safe only because the box is run and destroyed within
  // this call.
  constexpr AboutLook look{IDD_KORVALE_ABOUT, "", "Welcome to our website"};
  TfrmAbout box(look, site, mail);
  box.RunModal(owner);
}

void ShowMintorAbout(HWND owner, const std::string& site, const std::string& mail) {
  constexpr AboutLook look{IDD_MINTOR_ABOUT, "Mintor", "Welcome to visit our website"};
  TfrmAbout box(look, site, mail);
  box.RunModal(owner);
}

}  // namespace kvl::about
