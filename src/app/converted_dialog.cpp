/*
 * Runs a modal box that shows a ConvertedChoice and writes the user's answers back into it. OnInit
 * fills the boxes from the choice, and only OnOK copies them back, so a Cancel leaves the caller's
 * choice as it was. When backupCount is zero, the backup box is shown unticked and disabled, and
 * its answer is always false.
 */
#include "app/converted_dialog.h"

#include "win/dialog.h"
#include "win/resource_ids.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

class TfrmConverted final : public win::Dialog {
 public:
  TfrmConverted(int backupCount, ConvertedChoice& choice)
      : Dialog(IDD_CONVERTED), backupCount_(backupCount), choice_(choice) {}

 protected:
  bool OnInit() override {
    CenterOnScreen();
    SetChecked(IDC_CONV_PASSWORD, choice_.ChangePassword);
    // With backups the box's text carries their count; with none it shows a separate text.
    SetItemText(IDC_CONV_BACKUPS, backupCount_ > 0 ? win::FormatText(IDS_CONV_BACKUPS, backupCount_)
                                                   : win::LoadText(IDS_CONV_BACKUPS_NONE));
    SetChecked(IDC_CONV_BACKUPS, backupCount_ > 0 && choice_.RemoveBackups);
    EnableItem(IDC_CONV_BACKUPS, backupCount_ > 0);
    return true;
  }
  void OnOK() override {
    choice_.ChangePassword = IsChecked(IDC_CONV_PASSWORD);
    // A ticked box never counts when no backups exist, so RemoveBackups cannot come out true with
    // nothing to remove.
    choice_.RemoveBackups = backupCount_ > 0 && IsChecked(IDC_CONV_BACKUPS);
    End(IDOK);
  }

 private:
  int backupCount_;
  ConvertedChoice& choice_;
};

}  // namespace

bool ShowConvertedDialog(HWND owner, int backupCount, ConvertedChoice& choice) {
  TfrmConverted dialog(backupCount, choice);
  return dialog.RunModal(owner) == IDOK;
}

}  // namespace kvl
