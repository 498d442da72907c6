#include "fill/fill_dialog.h"

#include "core/burn.h"
#include "fill/fill_ids.h"
#include "fill/fill_style.h"
#include "fill/send_text.h"
#include "fill/win_keyboard.h"
#include "settings/shared_utils.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

// Posted at the end of WM_INITDIALOG: the showing steps run once the dialog is on the screen.
constexpr UINT kShowMessage = WM_APP + 1;

// How long the dialog waits for the target's thread: a hung program must not hang Korvale too.
constexpr DWORD kTargetAnswerMs = 500;

// True when the target's thread takes a message within kTargetAnswerMs.
bool Answers(HWND target) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutA(target, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                               kTargetAnswerMs, &ignored) != 0;
}

struct EnableRequest {
  HWND window;
  BOOL enable;
};

DWORD WINAPI EnableOnItsOwn(LPVOID parameter) {
  const EnableRequest request = *static_cast<EnableRequest*>(parameter);
  delete static_cast<EnableRequest*>(parameter);
  ::EnableWindow(request.window, request.enable);
  return 0;
}

// EnableWindow on another program's window waits until that program has handled WM_ENABLE, without
// a limit: it runs on a thread of its own, which the dialog waits for only so long. A program
// that hangs gets its window enabled whenever it wakes up.
void EnableTarget(HWND target, bool enable) {
  auto* request = new EnableRequest{target, enable ? TRUE : FALSE};
  win::UniqueHandle thread(::CreateThread(nullptr, 0, EnableOnItsOwn, request, 0, nullptr));
  if (!thread) {
    delete request;
    return;
  }
  ::WaitForSingleObject(thread.get(), kTargetAnswerMs);
}

struct MacroEntry {
  int id;
  const char* code;
};
constexpr MacroEntry kMacros[] = {
    {IDC_MNU_TITLE, "^i"}, {IDC_MNU_NAME, "^n"},   {IDC_MNU_PASS, "^p"}, {IDC_MNU_COMMENT, "^c"},
    {IDC_MNU_TAB, "^t"},   {IDC_MNU_RETURN, "^r"}, {IDC_MNU_SIGN, "^^"}, {IDC_MNU_HEX, "^h"},
};

}  // namespace

TfrmFill::TfrmFill(Settings& settings, const TPassList& document, int preselected,
                   const FillTarget& target)
    : Dialog(IDD_FILL),
      settings_(settings),
      document_(document),
      preselected_(preselected),
      fillTarget_(target),
      target_(reinterpret_cast<HWND>(target.window)) {}

TfrmFill::~TfrmFill() {
  if (targetDisabled_) EnableTarget(target_, true);
}

// FormCreate
bool TfrmFill::OnInit() {
  HWND list = Item(IDC_FILL_LIST);
  for (int i = 1; i <= document_.ItemCount(); ++i) {
    ::SendMessageA(list, LB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(document_.GetItem(i)->Title.c_str()));
  }
  HWND style = Item(IDC_FILL_TEXT);
  for (const std::string& text : FillHistory(settings_)) {
    ::SendMessageA(style, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SetItemText(IDC_FILL_TEXT, settings_.History[0]);
  EnableItem(IDOK, false);
  menu_.reset(::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_FILL)));
  DetachToDesktop(Handle());
  CenterOnScreen();
  ::PostMessageA(Handle(), kShowMessage, 0, 0);
  return true;
}

void TfrmFill::FormShow() {
  // Only a window we disabled is enabled again.
  // A target that does not answer is left as it is: disabling it would wait for it.
  if (::IsWindow(target_) && target_ != Handle() && ::IsWindowEnabled(target_) &&
      Answers(target_)) {
    targetDisabled_ = true;
    EnableTarget(target_, false);
  }
  ::SetForegroundWindow(Handle());
  if (preselected_ > 0 && preselected_ <= document_.ItemCount()) {
    ::SendMessageA(Item(IDC_FILL_LIST), LB_SETCURSEL, static_cast<WPARAM>(preselected_ - 1), 0);
    EnableItem(IDOK, true);
  }
}

INT_PTR TfrmFill::OnMessage(UINT message, WPARAM, LPARAM, bool& handled) {
  if (message != kShowMessage) return 0;
  handled = true;
  FormShow();
  return 0;
}

bool TfrmFill::OnCommand(int id, int code, HWND) {
  if (id == IDC_FILL_LIST && code == LBN_SELCHANGE) {
    if (::SendMessageA(Item(IDC_FILL_LIST), LB_GETCURSEL, 0, 0) != LB_ERR) EnableItem(IDOK, true);
    return true;
  }
  if (code != BN_CLICKED) return false;  // menu entries arrive as BN_CLICKED (0) too
  if (id == IDC_FILL_MENU) {
    btnMenuClick();
    return true;
  }
  if (id == IDC_FILL_HELP) {
    ShowHelpTopic("fill.htm");
    return true;
  }
  for (const MacroEntry& m : kMacros) {
    if (m.id == id) {
      InsertMacro(m.code);
      return true;
    }
  }
  return false;
}

void TfrmFill::btnMenuClick() {
  POINT p{};
  ::GetCursorPos(&p);
  ::TrackPopupMenu(::GetSubMenu(menu_.get(), 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, 0,
                   Handle(), nullptr);
}

void TfrmFill::InsertMacro(const char* code) {
  InsertAfterSelection(IDC_FILL_TEXT, code, !MacroAwaitsDigits(code));
}

void TfrmFill::ShowStyleError() {
  win::ShowMessage(Handle(), IDS_FILL_STYLE_ERROR, IDS_CAPTION_WARNING, MB_OK | MB_ICONINFORMATION);
}

void TfrmFill::GiveBackTarget() {
  if (targetDisabled_) EnableTarget(target_, true);
  targetDisabled_ = false;
  if (::IsWindow(target_)) ::SetForegroundWindow(target_);
}

// btnOKClick
void TfrmFill::OnOK() {
  const LRESULT selected = ::SendMessageA(Item(IDC_FILL_LIST), LB_GETCURSEL, 0, 0);
  const TPassItem* item = document_.GetItem(static_cast<int>(selected) + 1);
  // Enter reaches here even while "&Fill it" is still off.
  if (selected == LB_ERR || item == nullptr) return;
  const std::string style = ItemText(IDC_FILL_TEXT);
  if (style.empty()) {
    ShowStyleError();
    FocusItem(IDC_FILL_TEXT);
    return;
  }
  RememberFillStyle(settings_, style);
  std::optional<std::string> text = ExpandFillStyle(style, *item);
  if (!text) {
    ShowStyleError();
    return;
  }
  GiveBackTarget();
  End(IDOK);
  // Typed before the modal loop ends, which is after this handler; the dialog is hidden already.
  WinKeyboard keyboard;
  const CodePage& ansiPage = ClassicCodePage();
  const SendResult result = SendText(keyboard, *text, fillTarget_, ansiPage);
  Burn(*text);
  const int message = result == SendResult::kNotResponding   ? IDS_FILL_NOT_RESPONDING
                      : result == SendResult::kFocusLost     ? IDS_FILL_FOCUS_LOST
                      : result == SendResult::kNotInCodePage ? IDS_FILL_NOT_IN_CODE_PAGE
                                                             : IDS_FILL_FOREGROUND_CHANGED;
  // The character the page lacks is not named: it may be one of the password's.
  const std::string pageName(ansiPage.Name());
  if (result != SendResult::kDone) {
    win::ShowMessage(::GetDesktopWindow(), message, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND, pageName.c_str());
  }
}

void TfrmFill::OnCancel() {
  GiveBackTarget();
  End(IDCANCEL);
}

}  // namespace kvl
