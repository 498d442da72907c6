#include "app/item_dialog.h"

#include "core/burn.h"
#include "lifecycle/item_rules.h"
#include "lifecycle/refusal_texts.h"
#include "settings/generator_launch.h"
#include "win/clipboard.h"
#include "win/dialog.h"
#include "win/link_label.h"
#include "win/resource_ids.h"
#include "win/string_ids.h"
#include "win/text_resources.h"
#include "win/ui_text.h"

namespace kvl {
namespace {

struct TextBox {
  int id;
  std::string ItemTexts::*text;
  TextField field;
};
constexpr TextBox kBoxes[] = {{IDC_ITEM_TITLE, &ItemTexts::Title, TextField::kTitle},
                              {IDC_ITEM_USER, &ItemTexts::User, TextField::kUser},
                              {IDC_ITEM_PASS, &ItemTexts::Password, TextField::kPassword},
                              {IDC_ITEM_COMMENT, &ItemTexts::Comment, TextField::kComment}};

class TfrmItem final : public win::Dialog {
 public:
  TfrmItem(const TPassList& document, const ItemTexts* original, ItemTexts& texts)
      : Dialog(IDD_ITEM), document_(document), original_(original), texts_(texts) {}

 protected:
  bool OnInit() override {
    CenterOnScreen();
    // A text of 255 bytes of UTF-8 has at most 255 characters, in whatever unit a box counts
    // them: every text a document keeps fits, and a longer one is refused at OK (see there).
    for (const TextBox& box : kBoxes) ::SendMessageA(Item(box.id), EM_LIMITTEXT, kShortTextMax, 0);
    win::AddHint(Item(IDC_ITEM_PASTE), win::LoadText(IDS_PASTE_HINT));
    if (original_ != nullptr) {
      win::WriteWindowText(Handle(), win::LoadText(IDS_EDIT_CAPTION));
      SetItemText(IDC_ITEM_TITLE_LABEL, win::LoadText(IDS_EDIT_TITLE_LABEL));
      SetItemText(IDC_ITEM_USER_LABEL, win::LoadText(IDS_EDIT_USER_LABEL));
      for (const TextBox& box : kBoxes) SetItemText(box.id, original_->*box.text);
    }
    return true;
  }

  bool OnCommand(int id, int code, HWND) override {
    if (code != BN_CLICKED) return false;
    if (id == IDC_ITEM_PASTE) {  // btnPaste: only text replaces the password
      if (auto text = win::PasteFromClipboard(Handle())) {
        SetItemText(IDC_ITEM_PASS, *text);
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
    ItemTexts typed;
    if (ReadBoxes(typed)) {
      texts_.Title = std::move(typed.Title);
      texts_.User = std::move(typed.User);
      AssignSecret(texts_.Password, typed.Password);
      texts_.Comment = std::move(typed.Comment);
      End(IDOK);
    }
    Burn(typed.Password);
  }

  // The boxes' texts, when each is one a document keeps and the title is free. A text longer than
  // 255 bytes of UTF-8 is refused with its box named, never cut: a password cut to fit would be
  // stored as another password without a word, and the user knows best where to shorten a text.
  // A text left as the item had it is kept whole (a classic document holds 255 accented letters,
  // which take more bytes in UTF-8).
  bool ReadBoxes(ItemTexts& typed) {
    for (const TextBox& box : kBoxes) {
      const std::string* before = original_ != nullptr ? &(original_->*box.text) : nullptr;
      std::string& text = typed.*box.text;
      text = ItemText(box.id, before != nullptr ? std::string_view(*before) : std::string_view());
      if (!ItemTextFits(document_, text) && (before == nullptr || text != *before)) {
        win::ShowMessage(Handle(), IDS_ITEM_TOO_LONG, IDS_CAPTION_WARNING,
                         MB_OK | MB_ICONINFORMATION, FieldText(box.field).c_str(),
                         static_cast<int>(kShortTextMax));
        FocusItem(box.id, true);
        return false;
      }
    }
    switch (CheckItemTitle(document_, typed.Title, original_ ? &original_->Title : nullptr)) {
      case ItemTitleProblem::kEmpty:
        win::ShowMessage(Handle(), IDS_TITLE_EMPTY, IDS_CAPTION_WARNING,
                         MB_OK | MB_ICONINFORMATION);
        FocusItem(IDC_ITEM_TITLE, true);
        return false;
      case ItemTitleProblem::kExists:
        win::ShowMessage(Handle(), IDS_TITLE_EXISTS, IDS_CAPTION_WARNING,
                         MB_OK | MB_ICONINFORMATION, typed.Title.c_str());
        FocusItem(IDC_ITEM_TITLE, true);
        return false;
      case ItemTitleProblem::kNone: return true;
    }
    return false;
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
