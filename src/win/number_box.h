// TUpDownEdit: a read-only edit showing a whole number, with up and down arrows beside it.
//
// The program sets its limits and value through NumberBox, with the limit behaviour the rules
// between boxes rely on: a value or a limit that would leave Min <= Position <= Max out of order
// is ignored, and a new limit pulls the value inside. OnChanged runs only when the user moves the
// value (arrows or arrow keys), never for a change made in code.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>

#include "win/number_box_rule.h"

namespace kvl::win {

class TUpDownEdit final : public NumberBox {
 public:
  TUpDownEdit() = default;
  TUpDownEdit(const TUpDownEdit&) = delete;
  TUpDownEdit& operator=(const TUpDownEdit&) = delete;

  // Takes over edit (a read-only EDIT of a dialog) and puts the arrows at its right edge.
  void Attach(HWND edit, std::int32_t min, std::int32_t max, std::int32_t position);

  // The owning dialog passes every WM_NOTIFY here; true when it was these arrows (result is then
  // the dialog's answer).
  bool HandleNotify(const NMHDR& header, LRESULT& result);

  void Enable(bool enabled);

  HWND Edit() const { return edit_; }
  std::int32_t Min() const override { return value_.Min(); }
  std::int32_t Max() const override { return value_.Max(); }
  std::int32_t Position() const override { return value_.Position(); }
  void SetPosition(std::int32_t position) override;
  void SetMin(std::int32_t min) override;
  void SetMax(std::int32_t max) override;

  std::function<void()> OnChanged;

 private:
  void Show();

  HWND edit_ = nullptr;
  HWND arrows_ = nullptr;
  BoundedNumber value_;
};

}  // namespace kvl::win
