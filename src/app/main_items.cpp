// The main window's item list: the tree and the five fields, the item actions, search and copy.
#include <algorithm>
#include <utility>

#include "app/item_dialog.h"
#include "app/main_window.h"
#include "core/burn.h"
#include "core/cost_fit.h"
#include "core/dates.h"
#include "lifecycle/copy_rules.h"
#include "lifecycle/item_rules.h"
#include "lifecycle/open_dialog.h"
#include "lifecycle/search_rules.h"
#include "lifecycle/tree_rules.h"
#include "plugins/security_check.h"
#include "plugins/security_windows.h"
#include "win/file_dialogs.h"
#include "win/link_label.h"
#include "win/resource_ids.h"
#include "win/string_ids.h"
#include "win/text_resources.h"
#include "win/ui_text.h"

namespace kvl {
namespace {

using skins::Field;

constexpr Field kItemFields[] = {Field::Title, Field::Name, Field::Pass, Field::Date,
                                 Field::Comment};

// The item the dialog's texts describe, changed today.
TPassItem ItemOf(const ItemTexts& texts) {
  TPassItem item;
  item.Title = texts.Title;
  item.User = texts.User;
  item.Password = texts.Password;
  item.Comment = texts.Comment;
  item.Modified = Today();
  return item;
}

}  // namespace

void TfrmMain::EnableItemActions(bool on) {
  for (Action a : kItemActions) SetEnabled(a, on);
  // Showing and placing windows is slow under Wine: only when the fields' state changes.
  if (itemFieldsShown_ == on) return;
  itemFieldsShown_ = on;
  for (std::size_t i = 0; i < std::size(kItemFields); ++i) {
    if (on) {
      PlaceControl(fields_[i], skin_.FieldRect(kItemFields[i]));
    } else {
      ::ShowWindow(fields_[i], SW_HIDE);
    }
  }
}

void TfrmMain::ShowUndoMemoryWarning(TUndoStack::PushResult result) {
  // A push that failed twice was first a push that failed once: both messages, in that order.
  win::ShowMessage(::GetDesktopWindow(), IDS_UNDO_MEMORY_LOW, IDS_CAPTION_WARNING,
                   MB_OK | MB_ICONWARNING);
  if (result == TUndoStack::PushResult::kDropped) {
    win::ShowMessage(::GetDesktopWindow(), IDS_UNDO_MEMORY_OUT, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONWARNING);
  }
}

void TfrmMain::actInsertExecute() {
  ItemTexts texts;
  if (!ShowItemDialog(hwnd_, session_.Document(), nullptr, texts)) return;
  BeginChange();
  // The selection stays where it was, one place further down when the new item went before it.
  int selected = SelectedPosition();
  const int position = session_.Document().AddItem(ItemOf(texts));
  if (selected >= position) ++selected;
  RebuildTree();
  SelectPosition(selected);
  Burn(texts.Password);
}

void TfrmMain::actEditExecute() {
  const int position = SelectedPosition();
  const TPassItem* old = session_.Document().GetItem(position);
  if (old == nullptr) return;
  ItemTexts original{old->Title, old->User, old->Comment, old->Password};
  ItemTexts texts;
  const bool confirmed = ShowItemDialog(hwnd_, session_.Document(), &original, texts);
  Burn(original.Password);
  if (!confirmed) return;
  BeginChange();
  const int moved = session_.Document().EditItem(position, ItemOf(texts));
  RebuildTree();
  SelectPosition(moved);
  Burn(texts.Password);
}

void TfrmMain::actDeleteExecute() {
  const int position = SelectedPosition();
  const TPassItem* item = session_.Document().GetItem(position);
  if (item == nullptr) return;
  if (win::ShowMessage(hwnd_, IDS_CONFIRM_DELETE, IDS_CAPTION_QUESTION,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, item->Title.c_str()) != IDYES) {
    return;
  }
  BeginChange();
  session_.Document().DelItem(position);
  RebuildTree();
  SelectPosition(std::min(position, session_.Document().ItemCount()));
}

void TfrmMain::actClearExecute() {
  if (win::ShowMessage(hwnd_, IDS_CONFIRM_CLEAR, IDS_CAPTION_WARNING,
                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  BeginChange();
  session_.Document().InitItems();
  RebuildTree();
}

void TfrmMain::tvPassListDblClick() {
  HTREEITEM selected = TreeView_GetSelection(tree_);
  if (selected == nullptr) return;
  if (selected == root_) {
    TreeView_Expand(tree_, root_, TVE_EXPAND);
    Execute(Action::User);
    return;
  }
  if (settings_.DblPassList == 0) {
    Execute(Action::Edit);
    return;
  }
  const int position = SelectedPosition();
  const TPassItem* item = session_.Document().GetItem(position);
  const TSafeStatus* status = session_.Document().GetSafeStatus(position);
  if (item == nullptr) return;
  // The password stays masked here: the box can be read by anyone who looks at the screen.
  const std::string masked(item->Password.size(), '*');
  const std::string date = DateText(item->Modified);
  if (status->MarkCount <= 0) {
    win::ShowMessage(::GetDesktopWindow(), IDS_ITEM_INFO, IDS_ITEM_INFO_CAPTION,
                     MB_OK | MB_ICONINFORMATION, item->Title.c_str(), item->User.c_str(),
                     masked.c_str(), item->Comment.c_str(), date.c_str());
  } else {
    const auto mark = static_cast<int>(SecurityMark(status->AverageMark));
    win::ShowMessage(::GetDesktopWindow(), IDS_ITEM_INFO_MARK, IDS_ITEM_INFO_CAPTION,
                     MB_OK | MB_ICONINFORMATION, item->Title.c_str(), item->User.c_str(),
                     masked.c_str(), item->Comment.c_str(), date.c_str(), mark);
  }
}

void TfrmMain::actCopyExecute() {
  auto file = win::ChooseOpenFile(hwnd_, win::LoadText(IDS_OPEN_DIALOG_TITLE),
                                  win::LoadText(IDS_FILTER_OPEN));
  if (!file) return;
  TPassList source;
  std::string password;
  // The password is asked for even when the header cannot be read: the open then reports it.
  if (!ShowOpenDialog(hwnd_, TPassList::GetUserName(*file), TPassList::GetPassHint(*file),
                      password)) {
    return;
  }
  source.MasterPassword = password;
  Burn(password);
  const int result = source.OpenFile(*file);
  if (result != kOpenOk) {
    ShowOpenFailed(*file, result);
    return;
  }
  // The selected item keeps its place in the tree (its record does not move in memory).
  const TPassItem* selected = session_.Document().GetItem(SelectedPosition());
  BeginChange();
  CopyItems(session_.Document(), source, *file);
  RebuildTree();
  for (int i = 1; selected != nullptr && i <= session_.Document().ItemCount(); ++i) {
    if (session_.Document().GetItem(i) == selected) SelectPosition(i);
  }
}

void TfrmMain::actSecurityExecute() {
  const int selected = SelectedPosition();
  if (!ShowSecurityCheck(hwnd_, session_.Document(), *plugins_, selected)) return;
  // The pictures follow the new marks.
  RebuildTree();
  SelectPosition(selected);
}

void TfrmMain::actReportExecute() {
  ShowSecurityReport(hwnd_, session_.Document(), SelectedPosition());
}

bool TfrmMain::PreTranslateMessage(const MSG& msg) {
  // Ctrl+C in a text field copies its selection, as in any field, not the item's password.
  if (msg.message == WM_KEYDOWN && msg.wParam == InfoOf(Action::CopyPass).key &&
      (::GetKeyState(VK_CONTROL) & 0x8000) != 0 &&
      std::find(fields_.begin(), fields_.end(), msg.hwnd) != fields_.end()) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);  // taken in the W form (main.cpp)
    return true;
  }
  // txtFindKeyPress: Enter in the search field searches instead of reaching the field.
  if (msg.hwnd != fields_[5] || msg.wParam != VK_RETURN) return false;
  if (msg.message == WM_KEYDOWN) Execute(Action::Find);
  return msg.message == WM_KEYDOWN || msg.message == WM_CHAR;
}

void TfrmMain::actFindExecute() {
  const std::string text = win::ReadWindowText(fields_[5]);
  if (text.empty()) return;
  const TPassList& doc = session_.Document();
  const int start = SelectedPosition() + 1;
  int found = FindItem(doc, text, start, doc.ItemCount());
  if (found == 0 && start > 1) {
    if (win::ShowMessage(::GetDesktopWindow(), IDS_SEARCH_WRAP, IDS_CAPTION_QUESTION,
                         MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return;
    }
    // The selected item itself is examined by neither pass.
    found = FindItem(doc, text, 1, start - 2);
  }
  if (found == 0) {
    win::ShowMessage(::GetDesktopWindow(), IDS_SEARCH_NONE, IDS_CAPTION_HINT,
                     MB_OK | MB_ICONINFORMATION);
    return;
  }
  TreeView_Expand(tree_, root_, TVE_EXPAND);
  SelectPosition(found);
  ::SetFocus(tree_);
}

int TfrmMain::SelectedPosition() const {
  if (session_.NoDocument()) return 0;
  return PositionOf(TreeView_GetSelection(tree_));
}

int TfrmMain::PositionOf(HTREEITEM node) const {
  const auto found = std::find_if(nodes_.begin(), nodes_.end(),
                                  [node](const ItemNode& n) { return n.handle == node; });
  return found == nodes_.end() ? 0 : static_cast<int>(found - nodes_.begin()) + 1;
}

void TfrmMain::SelectPosition(int position) {
  const bool item = position > 0 && static_cast<std::size_t>(position) <= nodes_.size();
  TreeView_SelectItem(tree_, item ? nodes_[static_cast<std::size_t>(position) - 1].handle : root_);
  tvPassListChange();
}

void TfrmMain::DocumentReplaced() {
  EnableDocumentActions(!session_.NoDocument());
  RebuildTree();
  if (!session_.NoDocument() && ::IsWindowVisible(hwnd_)) ::SetFocus(tree_);
}

// The tree keeps its nodes and changes only those whose label changed (see PlanTreeUpdate).
// Under Wine every message naming a node searches all nodes for it, and a node changed or added
// in view repaints every node after it; with drawing off, a change costs little and the nodes are
// measured and laid out once when drawing resumes. Renaming many nodes in view would still redo
// the scroll bars for each: beyond a few changes the document node is collapsed for the work
// (which also scrolls the tree to its top) and expanded again. TVE_COLLAPSERESET, which removes
// every node, is never used: Wine's tree view crashed on it when the list was scrolled down.
constexpr std::ptrdiff_t kChangesInView = 4;

// The format shows beside the owner's name on the node that names the document: it takes no room
// from the skin's face, and it is where the user looks for what is open.
std::string TfrmMain::DocumentNodeText() const {
  if (session_.NoDocument()) return win::LoadText(IDS_NO_FILES_OPENED);
  const TPassList& doc = session_.Document();
  if (doc.Format == DocumentFormat::kStrong) {
    // Costs below today's defaults are fitted again at the next save: the node says so.
    return win::FormatText(
        StrongCostsBelowDefaults(doc.StrongCosts) ? IDS_STRONG_WEAK_ROOT : IDS_STRONG_ROOT,
        doc.UserName.c_str());
  }
  return doc.UserName;
}

void TfrmMain::SetRootCaption(const std::string& text) {
  win::UiText shown(text);
  TVITEMA rootItem{};
  rootItem.mask = TVIF_TEXT;
  rootItem.hItem = root_;
  rootItem.pszText = shown.data();
  TreeView_SetItem(tree_, &rootItem);
}

void TfrmMain::RebuildTree() {
  TreeView_SelectItem(tree_, nullptr);
  const std::string rootText = DocumentNodeText();
  SetRootCaption(rootText);

  std::vector<NodeLabel> wanted;
  // Read through the const list: a status reached for change would be unshared from the
  // snapshots.
  if (!session_.NoDocument()) wanted = TreeLabels(std::as_const(session_).Document());
  std::vector<NodeLabel> shown;
  shown.reserve(nodes_.size());
  for (const ItemNode& node : nodes_) shown.push_back({node.title, node.picture});
  std::vector<NodeStep> steps = PlanTreeUpdate(shown, wanted);
  if (!nodes_.empty() && std::find(steps.begin(), steps.end(), NodeStep::kKeep) == steps.end()) {
    // Nothing stays: one removal of the document node takes its item nodes along far faster
    // than removing them one by one, which Wine does in time growing with their number.
    ::SendMessageA(tree_, WM_SETREDRAW, FALSE, 0);
    TreeView_DeleteItem(tree_, root_);
    InsertRootNode(rootText);
    ::SendMessageA(tree_, WM_SETREDRAW, TRUE, 0);
    nodes_.clear();
    steps = PlanTreeUpdate({}, wanted);
  }
  const std::ptrdiff_t changes = std::count_if(
      steps.begin(), steps.end(), [](NodeStep step) { return step != NodeStep::kKeep; });
  if (changes > 0) {
    ::SendMessageA(tree_, WM_SETREDRAW, FALSE, 0);
    if (changes > kChangesInView) TreeView_Expand(tree_, root_, TVE_COLLAPSE);
    std::vector<ItemNode> updated;
    updated.reserve(wanted.size());
    std::size_t cursor = 0;
    for (NodeStep step : steps) {
      if (step == NodeStep::kRemove) {
        TreeView_DeleteItem(tree_, nodes_[cursor++].handle);
        continue;
      }
      if (step == NodeStep::kKeep) {
        updated.push_back(std::move(nodes_[cursor++]));
        continue;
      }
      const NodeLabel& label = wanted[updated.size()];
      std::string title(label.Title);
      win::UiText nodeText(title);
      TVITEMA item{};
      item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
      item.pszText = nodeText.data();
      item.iImage = item.iSelectedImage = label.Picture;
      HTREEITEM handle = nullptr;
      if (step == NodeStep::kInsert) {
        TVINSERTSTRUCTA insert{};
        insert.hParent = root_;
        // Wine searches all nodes for a given handle: TVI_FIRST and TVI_LAST cost nothing.
        insert.hInsertAfter = cursor == nodes_.size() ? TVI_LAST
                              : updated.empty()       ? TVI_FIRST
                                                      : updated.back().handle;
        insert.item = item;
        handle = TreeView_InsertItem(tree_, &insert);
      } else {
        handle = item.hItem = nodes_[cursor++].handle;
        TreeView_SetItem(tree_, &item);
      }
      updated.push_back({handle, std::move(title), label.Picture});
    }
    nodes_ = std::move(updated);
  }
  const bool expanded = (TreeView_GetItemState(tree_, root_, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  if (!session_.NoDocument() && !expanded) TreeView_Expand(tree_, root_, TVE_EXPAND);
  if (changes > 0) ::SendMessageA(tree_, WM_SETREDRAW, TRUE, 0);
  TreeView_SelectItem(tree_, root_);
  tvPassListChange();
}

void TfrmMain::tvPassListChange() {
  HTREEITEM selected = TreeView_GetSelection(tree_);
  ShowItem(session_.NoDocument() ? 0 : PositionOf(selected));
}

void TfrmMain::ShowItem(int position) {
  const TPassItem* item = position > 0 ? session_.Document().GetItem(position) : nullptr;
  MaskPassword(true);
  win::WriteWindowText(fields_[0], item ? std::string_view(item->Title) : std::string_view());
  win::WriteWindowText(fields_[1], item ? std::string_view(item->User) : std::string_view());
  win::WriteWindowText(fields_[2], item ? std::string_view(item->Password) : std::string_view());
  win::WriteWindowText(fields_[3], item ? DateText(item->Modified) : std::string());
  win::WriteWindowText(fields_[4], item ? std::string_view(item->Comment) : std::string_view());
  // The comment shows over the tree too, where the comment field may be small or hidden.
  win::AddHint(tree_, item ? item->Comment : std::string());
  EnableItemActions(item != nullptr);
}

// The password field shows stars until the user asks to see the password; every new selection
// hides it again.
void TfrmMain::MaskPassword(bool masked) {
  if (passwordShown_ == !masked) return;
  passwordShown_ = !masked;
  ::SendMessageA(fields_[2], EM_SETPASSWORDCHAR, masked ? '*' : 0, 0);
  ::InvalidateRect(fields_[2], nullptr, TRUE);
}

}  // namespace kvl
