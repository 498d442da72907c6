/*
 * Runs the two security dialogs. TfrmCheck lists the initialised plug-ins by name and the
 * document's items, lets the user take all of each or a picked subset, and on OK passes the choice
 * to RunSecurityCheck under a wait cursor before closing. TfrmReport shows one item's title,
 * password, mark, rank and the collected explanations. ShowSecurityCheck and ShowSecurityReport
 * run them modally, and the check reports success only for IDOK, which OnOK returns after the
 * check has run.
 */
#include "plugins/security_windows.h"

#include <vector>

#include "plugins/plugin_ids.h"
#include "plugins/plugin_windows.h"
#include "plugins/security_check.h"
#include "win/dialog.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

// Rows of a multi-select list box that are selected, in order.
std::vector<int> SelectedRows(HWND list) {
  // A list box that is not multi-select answers LB_ERR here, which the guard turns into an empty
  // result.
  const auto count = static_cast<int>(::SendMessageA(list, LB_GETSELCOUNT, 0, 0));
  std::vector<int> rows(static_cast<std::size_t>(count > 0 ? count : 0));
  if (!rows.empty()) {
    ::SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(rows.size()),
                   reinterpret_cast<LPARAM>(rows.data()));
  }
  return rows;
}

// The check dialog keeps references to the document and the table, so both must outlive it.
class TfrmCheck final : public win::Dialog {
 public:
  TfrmCheck(TPassList& document, PluginTable& table, int selected)
      : Dialog(IDD_CHECK), document_(document), table_(table), selected_(selected) {}

 protected:
  // FormCreate and FormShow
  bool OnInit() override {
    CenterOnScreen();
    // The names are requested with a UI owned by this dialog, so a fault message comes up over it.
    WindowPluginUi ui(Handle());
    const HWND tools = Item(IDC_CHECK_TOOLS);
    for (int i = 0; i < table_.Count(); ++i) {
      if (!table_.Initialized(i)) continue;
      const std::string name = table_.Name(ui, i);
      // A plug-in whose chkName just faulted is no longer initialised: it gets no row.
      if (!table_.Initialized(i)) continue;
      ::SendMessageA(tools, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      // Each row added to the tools list gets one rows_ entry, in the same order, and OnOK looks
      // up picked rows by that order.
      rows_.push_back({i, name});
    }
    const HWND items = Item(IDC_CHECK_ITEMS);
    ::SendMessageA(items, WM_SETREDRAW, FALSE, 0);
    // Item k (1-based) is added as list row k - 1; the initial selection and OnOK rely on that
    // mapping, using selected_ - 1 and row + 1.
    for (int k = 1; k <= document_.ItemCount(); ++k) {
      ::SendMessageA(items, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(document_.GetItem(k)->Title.c_str()));
    }
    ::SendMessageA(items, WM_SETREDRAW, TRUE, 0);
    SetChecked(IDC_CHECK_TOOL_ALL, true);
    // A selected_ outside 1 to ItemCount (0 for the document node) starts with all items chosen
    // instead.
    if (selected_ >= 1 && selected_ <= document_.ItemCount()) {
      SetChecked(IDC_CHECK_ITEM_SELECT, true);
      ::SendMessageA(items, LB_SETSEL, TRUE, selected_ - 1);
    } else {
      SetChecked(IDC_CHECK_ITEM_ALL, true);
    }
    EnableLists();
    return true;
  }

  bool OnCommand(int id, int code, HWND /*control*/) override {
    switch (id) {
      case IDC_CHECK_TOOL_ALL:
      case IDC_CHECK_TOOL_SELECT:
      case IDC_CHECK_ITEM_ALL:
      case IDC_CHECK_ITEM_SELECT:
        if (code == BN_CLICKED) EnableLists();
        return true;
      default: return false;
    }
  }

  // btnOK
  void OnOK() override {
    const bool pickItems = IsChecked(IDC_CHECK_ITEM_SELECT);
    const std::vector<int> itemRows = SelectedRows(Item(IDC_CHECK_ITEMS));
    // The items are checked before the plug-ins, so when both picks are empty only the item
    // message is shown and the dialog stays open.
    if (pickItems && itemRows.empty()) {
      win::ShowMessage(Handle(), IDS_CHECK_NO_ITEM, IDS_CAPTION_HINT, MB_OK | MB_ICONINFORMATION);
      return;
    }
    const bool pickTools = IsChecked(IDC_CHECK_TOOL_SELECT);
    const std::vector<int> toolRows = SelectedRows(Item(IDC_CHECK_TOOLS));
    // Having no initialised plug-in at all gets the same message as an empty pick.
    if (rows_.empty() || (pickTools && toolRows.empty())) {
      win::ShowMessage(Handle(), IDS_CHECK_NO_PLUGIN, IDS_CAPTION_HINT, MB_OK | MB_ICONINFORMATION);
      return;
    }
    std::vector<CheckPlugin> plugins;
    if (pickTools) {
      for (int row : toolRows) plugins.push_back(rows_[static_cast<std::size_t>(row)]);
    } else {
      plugins = rows_;
    }
    std::vector<int> positions;
    if (pickItems) {
      for (int row : itemRows) positions.push_back(row + 1);
    } else {
      for (int k = 1; k <= document_.ItemCount(); ++k) positions.push_back(k);
    }
    // The wait cursor is restored after RunSecurityCheck, which runs to completion inside this
    // handler.
    const HCURSOR old = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // wait
    // A fresh UI owned by this dialog, so plug-in faults during the check are reported over it.
    WindowPluginUi ui(Handle());
    RunSecurityCheck(document_, table_, ui, plugins, positions);
    ::SetCursor(old);
    End(IDOK);
  }

 private:
  // Each list can be used only while "Pick from the list:" is chosen in its group.
  void EnableLists() {
    EnableItem(IDC_CHECK_TOOLS, IsChecked(IDC_CHECK_TOOL_SELECT));
    EnableItem(IDC_CHECK_ITEMS, IsChecked(IDC_CHECK_ITEM_SELECT));
  }

  TPassList& document_;
  PluginTable& table_;
  int selected_;
  std::vector<CheckPlugin> rows_;  // the row map: each row's plug-in, with the name it shows
};

class TfrmReport final : public win::Dialog {
 public:
  TfrmReport(const TPassItem& item, const TSafeStatus& status)
      : Dialog(IDD_REPORT), item_(item), status_(status) {}

 protected:
  bool OnInit() override {
    CenterOnScreen();
    SetItemText(IDC_REPORT_TITLE, item_.Title);
    SetItemText(IDC_REPORT_PASS, item_.Password);
    // An item that was never rated shows the "none" text for both mark and rank, with the
    // not-checked note as its details.
    if (status_.MarkCount <= 0) {
      const std::string none = win::LoadText(IDS_REPORT_NONE);
      SetItemText(IDC_REPORT_MARK, win::FormatText(IDS_REPORT_MARK, none.c_str(), none.c_str()));
      SetItemText(IDC_REPORT_DETAIL, DetailsForDisplay(win::LoadText(IDS_REPORT_NOT_CHECKED)));
    } else {
      // Indexed in Rank's order, kDangerous, kNormal and kSafe giving 0, 1 and 2; for example, an
      // average of 79.5 rounds to 80 and shows as safe.
      static constexpr UINT kRankTexts[] = {IDS_RANK_DANGEROUS, IDS_RANK_NORMAL, IDS_RANK_SAFE};
      const std::int64_t mark = SecurityMark(status_.AverageMark);
      const std::string rank = win::LoadText(kRankTexts[static_cast<int>(RankOf(mark))]);
      SetItemText(IDC_REPORT_MARK,
                  win::FormatText(IDS_REPORT_MARK, std::to_string(mark).c_str(), rank.c_str()));
      SetItemText(IDC_REPORT_DETAIL, DetailsForDisplay(status_.Details));
    }
    return true;
  }

 private:
  const TPassItem& item_;
  const TSafeStatus& status_;
};

}  // namespace

bool ShowSecurityCheck(HWND owner, TPassList& document, PluginTable& table, int selected) {
  TfrmCheck dialog(document, table, selected);
  return dialog.RunModal(owner) == IDOK;
}

void ShowSecurityReport(HWND owner, const TPassList& document, int position) {
  const TPassItem* item = document.GetItem(position);
  const TSafeStatus* status = document.GetSafeStatus(position);
  // A position with no item or no status opens no window.
  if (item == nullptr || status == nullptr) return;
  TfrmReport dialog(*item, *status);
  dialog.RunModal(owner);
}

}  // namespace kvl
