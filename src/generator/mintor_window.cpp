/*
 * Runs Mintor's modeless dialog. OnInit attaches each number box with its start limits, wires its
 * change handler to the rules, restores the stored options and disables the calling window when
 * one was passed. Clicks on the class switches and the length-mode radios enable the matching
 * boxes and reapply the length cap, and each WM_NOTIFY is offered to the boxes in turn. Closing
 * re-enables the caller and saves the options.
 */
#include "generator/mintor_window.h"

#include "about/about_box.h"
#include "core/burn.h"
#include "generator/mintor_ids.h"
#include "generator/mintor_settings.h"
#include "settings/settings.h"
#include "win/clipboard.h"
#include "win/link_label.h"
#include "win/text_resources.h"

namespace kvl::generator {
namespace {

// These arrays are indexed by class in the same order, so entry c of each belongs to the same
// class.
constexpr int kCheckIds[kClassCount] = {IDC_CHK_LOW, IDC_CHK_UP, IDC_CHK_NUMBER, IDC_CHK_SIGN};
constexpr int kMinIds[kClassCount] = {IDC_EDT_MIN1, IDC_EDT_MIN2, IDC_EDT_MIN3, IDC_EDT_MIN4};
constexpr int kMaxIds[kClassCount] = {IDC_EDT_MAX1, IDC_EDT_MAX2, IDC_EDT_MAX3, IDC_EDT_MAX4};
constexpr int kRangeLabelIds[kClassCount] = {IDC_LBL_RANGE1, IDC_LBL_RANGE2, IDC_LBL_RANGE3,
                                             IDC_LBL_RANGE4};

void Attach(win::TUpDownEdit& box, HWND edit, BoxStart start) {
  box.Attach(edit, start.min, start.max, start.position);
}

}  // namespace

TfrmMain::TfrmMain(KeyStore& store, std::vector<std::string> args)
    : Dialog(IDD_MINTOR), store_(store), args_(std::move(args)) {}

bool TfrmMain::Create() {
  if (!CreateModeless(nullptr)) return false;
  ::ShowWindow(Handle(), SW_SHOWNORMAL);
  return true;
}

// Holds pointers to this object's own boxes, so the result is valid only while this window object
// lives.
MintorBoxes TfrmMain::Boxes() {
  return {{&edtClassMin_[0], &edtClassMin_[1], &edtClassMin_[2], &edtClassMin_[3]},
          {&edtClassMax_[0], &edtClassMax_[1], &edtClassMax_[2], &edtClassMax_[3]},
          &edtLength_,
          &edtMin_,
          &edtMax_};
}

std::array<bool, kClassCount> TfrmMain::ClassSwitches() const {
  std::array<bool, kClassCount> enabled{};
  for (int c = 0; c < kClassCount; ++c) enabled[c] = IsChecked(kCheckIds[c]);
  return enabled;
}

bool TfrmMain::OnInit() {
  const auto icon =
      static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MINTOR),
                                      IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  ::SendMessageA(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  ::SendMessageA(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  win::AddHint(Item(IDC_BTN_COPY), win::LoadText(IDS_COPY_HINT));

  for (int c = 0; c < kClassCount; ++c) {
    Attach(edtClassMin_[c], Item(kMinIds[c]), kClassMinStart);
    Attach(edtClassMax_[c], Item(kMaxIds[c]), kClassMaxStart);
    // Each handler captures its class index, so the rule knows which pair of boxes moved.
    edtClassMin_[c].OnChanged = [this, c] { ClassMinChanged(Boxes(), c); };
    edtClassMax_[c].OnChanged = [this, c] { ClassMaxChanged(Boxes(), c); };
  }
  Attach(edtLength_, Item(IDC_EDT_LENGTH), kLengthStart);
  Attach(edtMin_, Item(IDC_EDT_MIN), kRangeMinStart);
  Attach(edtMax_, Item(IDC_EDT_MAX), kRangeMaxStart);
  edtLength_.OnChanged = [this] { LengthChanged(Boxes()); };
  edtMin_.OnChanged = [this] { RangeMinChanged(Boxes()); };
  edtMax_.OnChanged = [this] { RangeMaxChanged(Boxes()); };
  SetChecked(IDC_CHK_LOW, true);
  SetChecked(IDC_RDO_LENGTH, true);

  // Stored options are put in under the limits of the moment, so those out of range fall back.
  const GeneratorSettings stored = LoadMintorSettings(store_);
  RestoreBoxes(Boxes(), stored);
  SetChecked(IDC_RDO_LENGTH, stored.fixedLength);
  SetChecked(IDC_RDO_RANGE, !stored.fixedLength);
  for (int c = 0; c < kClassCount; ++c) SetChecked(kCheckIds[c], stored.classes[c].enabled);

  // Only a live window is taken: any other number would have us enable or raise a stranger.
  const auto caller = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(CallerArgument(args_)));
  if (caller != nullptr && ::IsWindow(caller)) {
    // The caller stays disabled until FormClose enables it again.
    caller_ = caller;
    ::EnableWindow(caller_, FALSE);
  }

  // FormShow.
  for (int c = 0; c < kClassCount; ++c) ClassClick(c);
  // Applies the restored length mode's cap to the class maxima; in fixed mode, RestoreBoxes left
  // them at their start limit of 8.
  LengthModeClick();
  CenterOnScreen();
  return true;
}

bool TfrmMain::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return false;
  for (int c = 0; c < kClassCount; ++c) {
    if (id == kCheckIds[c]) {
      ClassClick(c);
      return true;
    }
  }
  switch (id) {
    case IDC_RDO_LENGTH:
    // Both radios share one handler, which reads the length radio's state itself.
    case IDC_RDO_RANGE: LengthModeClick(); return true;
    case IDC_BTN_COPY: btnCopyClick(); return true;
    case IDC_BTN_ABOUT: btnAboutClick(); return true;
    default: return false;
  }
}

INT_PTR TfrmMain::OnMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) {
  if (message != WM_NOTIFY) return 0;
  // WM_NOTIFY's lParam points at an NMHDR; the first box that claims it supplies the result and
  // sets handled.
  const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
  LRESULT result = 0;
  for (win::TUpDownEdit* box :
       {&edtClassMin_[0], &edtClassMin_[1], &edtClassMin_[2], &edtClassMin_[3], &edtClassMax_[0],
        &edtClassMax_[1], &edtClassMax_[2], &edtClassMax_[3], &edtLength_, &edtMin_, &edtMax_}) {
    if (box->HandleNotify(header, result)) {
      handled = true;
      return result;
    }
  }
  return 0;
}

void TfrmMain::ClassClick(int cls) {
  // The checkbox decides whether the class's minimum, its range label and its maximum can be
  // edited.
  const bool on = IsChecked(kCheckIds[cls]);
  edtClassMin_[cls].Enable(on);
  EnableItem(kRangeLabelIds[cls], on);
  edtClassMax_[cls].Enable(on);
}

void TfrmMain::LengthModeClick() {
  const bool fixed = IsChecked(IDC_RDO_LENGTH);
  edtLength_.Enable(fixed);
  edtMin_.Enable(!fixed);
  EnableItem(IDC_LBL_RANGE, !fixed);
  edtMax_.Enable(!fixed);
  // Reapplied on every switch, so changing the mode changes the cap on the class maxima at once.
  LengthModeChosen(Boxes(), fixed);
}

void TfrmMain::btnGenerateClick() {
  const GeneratorSettings options =
      OptionsFromBoxes(Boxes(), ClassSwitches(), IsChecked(IDC_RDO_LENGTH));
  std::string password;
  // kImpossible and kRandomFailed leave the previous result text in place and only show a message.
  switch (GeneratePassword(options, SystemRandom(), password)) {
    case GenerateResult::kDone: SetItemText(IDC_EDT_RESULT, password); break;
    case GenerateResult::kImpossible:
      win::ShowMessage(Handle(), IDS_CANT_GENERATE, IDS_MINTOR_HINT, MB_OK | MB_ICONINFORMATION);
      break;
    case GenerateResult::kRandomFailed:
      win::ShowMessage(Handle(), IDS_RANDOM_FAILED, IDS_MINTOR_HINT, MB_OK | MB_ICONWARNING);
      break;
  }
  // Burnt on every outcome; on success the text still lives in the result box.
  Burn(password);
}

void TfrmMain::btnCopyClick() {
  // Reads the password back from the result box, so the copy is what the box shows.
  std::string password = ItemText(IDC_EDT_RESULT);
  win::CopyToClipboard(Handle(), password, win::ClipboardContent::kSecret);
  Burn(password);
}

void TfrmMain::btnAboutClick() {
  // The maker's addresses are the same as Korvale's defaults.
  const Settings defaults;
  about::ShowMintorAbout(Handle(), defaults.MakerSite, "mailto:" + defaults.SupportMail);
}

void TfrmMain::FormClose() {
  // Enabled while this window still exists, so the caller can be active again once the dialog
  // ends; IsWindow skips a caller that has closed in the meantime.
  if (caller_ != nullptr && ::IsWindow(caller_)) {
    ::EnableWindow(caller_, TRUE);
    ::SetForegroundWindow(caller_);
  }
  // Saved only on close; a failed save is ignored.
  SaveMintorSettings(OptionsFromBoxes(Boxes(), ClassSwitches(), IsChecked(IDC_RDO_LENGTH)), store_);
  End(IDCANCEL);
}

}  // namespace kvl::generator
