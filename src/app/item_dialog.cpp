#include "app/item_dialog.h"

#include "win/resource_ids.h"
#include "win/string_ids.h"
#include "core/burn.h"
#include "lifecycle/item_rules.h"
#include "settings/generator_launch.h"
#include "win/clipboard.h"
#include "win/dialog.h"
#include "win/link_label.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

class TfrmItem final : public win::Dialog {
 public:
  TfrmItem(const TPassList& document, const ItemTexts* original, ItemTexts& texts)
      : Dialog(IDD_ITEM), document_(document), original_(original), texts_(texts) {}

 protected:
  bool OnInit() override {
    CenterOnScreen();
    for (int id : {IDC_ITEM_TITLE, IDC_ITEM_USER, IDC_ITEM_PASS, IDC_ITEM_COMMENT}) {
      ::SendMessageA(Item(id), EM_LIMITTEXT, kShortTextMax, 0);
    }
    win::AddHint(Item(IDC_ITEM_PASTE), win::LoadText(IDS_PASTE_HINT));
    if (original_ != nullptr) {
      ::SetWindowTextA(Handle(), win::LoadText(IDS_EDIT_CAPTION).c_str());
      SetItemText(IDC_ITEM_TITLE_LABEL, win::LoadText(IDS_EDIT_TITLE_LABEL));
      SetItemText(IDC_ITEM_USER_LABEL, win::LoadText(IDS_EDIT_USER_LABEL));
      SetItemText(IDC_ITEM_TITLE, original_->Title);
      SetItemText(IDC_ITEM_USER, original_->User);
      SetItemText(IDC_ITEM_PASS, original_->Password);
      SetItemText(IDC_ITEM_COMMENT, original_->Comment);
    }
    return true;
  }

  bool OnCommand(int id, int code, HWND) override {
    if (code != BN_CLICKED) return false;
    if (id == IDC_ITEM_PASTE) {  // btnPaste: only text replaces the password
      if (auto text = win::PasteFromClipboard(Handle())) {
        SetItemText(IDC_ITEM_PASS, ShortText(*text));
        Burn(*text);
      }
      return true;
    }
    if (id == IDC_ITEM_MINTOR) {
      StartGenerator(Handle());
      return true;
    }
    return false;
  }

  // btnOKClick
  void OnOK() override {
    const std::string title = ItemText(IDC_ITEM_TITLE);
    switch (CheckItemTitle(document_, title, original_ ? &original_->Title : nullptr)) {
      case ItemTitleProblem::kEmpty:
        win::ShowMessage(Handle(), IDS_TITLE_EMPTY, IDS_CAPTION_WARNING,
                         MB_OK | MB_ICONINFORMATION);
        FocusItem(IDC_ITEM_TITLE, true);
        return;
      case ItemTitleProblem::kExists:
        win::ShowMessage(Handle(), IDS_TITLE_EXISTS, IDS_CAPTION_WARNING,
                         MB_OK | MB_ICONINFORMATION, title.c_str());
        FocusItem(IDC_ITEM_TITLE, true);
        return;
      case ItemTitleProblem::kNone: break;
    }
    texts_.Title = ShortText(title);
    texts_.User = ShortText(ItemText(IDC_ITEM_USER));
    std::string password = ItemText(IDC_ITEM_PASS);
    texts_.Password = ShortText(password);
    Burn(password);
    texts_.Comment = ShortText(ItemText(IDC_ITEM_COMMENT));
    End(IDOK);
  }

 private:
  const TPassList& document_;
  const ItemTexts* original_;
  ItemTexts& texts_;
};

}  // namespace

bool ShowItemDialog(HWND owner, const TPassList& document, const ItemTexts* original,
                    ItemTexts& texts) {
  TfrmItem dialog(document, original, texts);
  return dialog.RunModal(owner) == IDOK;
}

}  // namespace kvl
