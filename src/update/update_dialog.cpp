#include "update/update_dialog.h"

#include <commctrl.h>

#include <memory>
#include <utility>
#include <vector>

#include "settings/shared_utils.h"
#include "update/update_check.h"
#include "update/update_ids.h"
#include "update/winhttp_download.h"
#include "win/clipboard.h"
#include "win/dialog.h"
#include "win/link_label.h"
#include "win/shell.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl::update {
namespace {

UpdateTexts LoadTexts() {
  using win::LoadText;
  UpdateTexts t;
  t.Check = LoadText(IDS_UPDATE_CHECK);
  t.CheckHint = LoadText(IDS_UPDATE_CHECK_HINT);
  t.Abort = LoadText(IDS_UPDATE_ABORT);
  t.AbortHint = LoadText(IDS_UPDATE_ABORT_HINT);
  t.Reading = LoadText(IDS_UPDATE_READING);
  t.ReadingFormat = LoadText(IDS_UPDATE_READING_FORMAT);
  t.Done = LoadText(IDS_UPDATE_DONE);
  t.Aborted = LoadText(IDS_UPDATE_ABORTED);
  t.Failed = LoadText(IDS_UPDATE_FAILED);
  t.Analysing = LoadText(IDS_UPDATE_ANALYSING);
  t.Available = LoadText(IDS_UPDATE_AVAILABLE);
  t.Name = LoadText(IDS_UPDATE_NAME);
  t.Version = LoadText(IDS_UPDATE_VERSION);
  t.Date = LoadText(IDS_UPDATE_DATE);
  t.Size = LoadText(IDS_UPDATE_SIZE);
  t.Brief = LoadText(IDS_UPDATE_BRIEF);
  t.Total = LoadText(IDS_UPDATE_TOTAL);
  t.Finished = LoadText(IDS_UPDATE_FINISHED);
  return t;
}

class TfrmUpdate final : public win::Dialog {
 public:
  explicit TfrmUpdate(std::string makerSite)
      : Dialog(IDD_UPDATE), texts_(LoadTexts()), url_(std::move(makerSite) + "/update.ini") {}

 protected:
  bool OnInit() override {
    CenterOnScreen();
    for (auto [control, hint] : {std::pair{IDC_UPD_RESULT, IDS_UPDATE_RESULT_HINT},
                                 {IDC_UPD_SOFTS, IDS_UPDATE_SOFTS_HINT},
                                 {IDC_UPD_VIEW, IDS_UPDATE_VIEW_HINT},
                                 {IDC_UPD_DOWN, IDS_UPDATE_DOWN_HINT},
                                 {IDC_UPD_COPY, IDS_UPDATE_COPY_HINT}}) {
      win::AddHint(Item(control), win::LoadText(hint));
    }
    checkHint_ = win::AddHint(Item(IDC_UPD_CHECK), texts_.CheckHint);
    FormShow();
    return true;
  }

  bool OnCommand(int id, int code, HWND) override {
    if (code != BN_CLICKED) return false;
    switch (id) {
      case IDC_UPD_CHECK: check_->btnCheckClick(); break;
      case IDC_UPD_VIEW: OpenAddress(check_->ShowUrl(Selected())); break;
      case IDC_UPD_DOWN: OpenAddress(check_->DownUrl(Selected())); break;
      case IDC_UPD_COPY: btnCopyClick(); break;
      case IDC_UPD_HELP: ShowHelpTopic("update.htm"); break;
      default: return false;
    }
    Refresh();
    return true;
  }

  // btnClose, Esc or the close box: a download still running stops here, before the window
  // goes, so none of its events is left to reach it.
  void OnCancel() override {
    check_->FormClose();
    End(IDCANCEL);
  }

  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    const int ticket = static_cast<int>(wParam);
    switch (message) {
      case kProgressMessage: check_->Progress(ticket, static_cast<int>(lParam)); break;
      case kDoneMessage:
        if (std::optional<std::string> list = download_->TakeList(ticket)) {
          check_->DoneFile(ticket, *list);
        } else {
          check_->Error(ticket);
        }
        break;
      case kErrorMessage: check_->Error(ticket); break;
      case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) != Item(IDC_UPD_RESULT)) return 0;
        handled = true;
        ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_HIGHLIGHTTEXT));
        return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_HIGHLIGHTTEXT));
      default: return 0;
    }
    handled = true;
    Refresh();
    return 0;
  }

 private:
  void FormShow() {
    download_ = std::make_unique<WinHttpDownload>(Handle());
    check_ = std::make_unique<UpdateCheck>(texts_, *download_, url_);
    check_->FormShow();
    Refresh();
  }

  int Selected() const {
    return static_cast<int>(::SendMessageA(Item(IDC_UPD_SOFTS), LB_GETCURSEL, 0, 0));
  }

  // btnViewClick and btnDownClick: the list comes from the network, so only a web address goes
  // to the shell; a program, a share or a script address is refused.
  void OpenAddress(const std::optional<std::string>& address) {
    if (!address) return;
    if (IsWebAddress(*address)) {
      win::ShellOpen(*address);
    } else {
      win::ShowMessage(Handle(), IDS_UPDATE_NOT_WEB, IDS_CAPTION_WARNING,
                       MB_OK | MB_ICONINFORMATION, address->c_str());
    }
  }

  void btnCopyClick() {
    if (const std::optional<std::string> address = check_->DownUrl(Selected())) {
      win::CopyToClipboard(Handle(), *address, win::ClipboardContent::kOrdinary);
    }
  }

  // Shows the check's state: the result lines, the offered entries, the button and its hint.
  void Refresh() {
    std::string text;
    for (const std::string& line : check_->Lines()) {
      if (&line != &check_->Lines().front()) text += "\r\n";
      text += line;
    }
    if (text != ItemText(IDC_UPD_RESULT)) {
      SetItemText(IDC_UPD_RESULT, text);
      const HWND memo = Item(IDC_UPD_RESULT);
      // The box counts characters, not bytes of UTF-8.
      const int end = ::GetWindowTextLengthW(memo);
      ::SendMessageA(memo, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
      ::SendMessageA(memo, EM_SCROLLCARET, 0, 0);
    }
    if (check_->Names() != shownNames_) {
      shownNames_ = check_->Names();
      const HWND list = Item(IDC_UPD_SOFTS);
      ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
      for (const std::string& name : shownNames_) {
        ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      }
    }
    if (ItemText(IDC_UPD_CHECK) != check_->CheckCaption()) {
      SetItemText(IDC_UPD_CHECK, check_->CheckCaption());
      TTTOOLINFOA tool{};
      tool.cbSize = sizeof tool;
      tool.hwnd = Handle();
      tool.uId = reinterpret_cast<UINT_PTR>(Item(IDC_UPD_CHECK));
      std::string hint = check_->CheckHint();
      tool.lpszText = hint.data();
      ::SendMessageA(checkHint_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }

  UpdateTexts texts_;
  std::string url_;
  std::unique_ptr<WinHttpDownload> download_;
  std::unique_ptr<UpdateCheck> check_;
  std::vector<std::string> shownNames_;
  HWND checkHint_ = nullptr;
};

}  // namespace

void ShowUpdateDialog(HWND owner, const std::string& makerSite) {
  TfrmUpdate form(makerSite);
  form.RunModal(owner);
}

}  // namespace kvl::update
