#include "win/number_box.h"

#include <string>

#include "win/ui_text.h"

namespace kvl::win {
namespace {

// The arrows' own position never moves: every press is refused in UDN_DELTAPOS after the box has
// applied it, so the control neither stops at a range end of its own nor holds a second value.
constexpr int kArrowsRest = 1;

}  // namespace

void TUpDownEdit::Attach(HWND edit, std::int32_t min, std::int32_t max, std::int32_t position) {
  edit_ = edit;
  value_ = BoundedNumber(min, max, position);
  const HWND dialog = ::GetParent(edit);
  arrows_ = ::CreateWindowExA(0, UPDOWN_CLASSA, nullptr,
                              WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0, 0,
                              dialog, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(arrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  ::SendMessageA(arrows_, UDM_SETRANGE32, 0, 2 * kArrowsRest);
  ::SendMessageA(arrows_, UDM_SETPOS32, 0, kArrowsRest);
  // Tab order: right behind its edit.
  ::SetWindowPos(arrows_, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Show();
}

bool TUpDownEdit::HandleNotify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != arrows_ || arrows_ == nullptr || header.code != UDN_DELTAPOS) {
    return false;
  }
  const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
  const std::int64_t wanted = std::int64_t{value_.Position()} + change.iDelta;
  if (wanted >= value_.Min() && wanted <= value_.Max()) {
    value_.SetPosition(static_cast<std::int32_t>(wanted));
    Show();
    if (OnChanged) OnChanged();
  }
  result = TRUE;
  return true;
}

void TUpDownEdit::Enable(bool enabled) {
  ::EnableWindow(edit_, enabled ? TRUE : FALSE);
  ::EnableWindow(arrows_, enabled ? TRUE : FALSE);
}

void TUpDownEdit::SetPosition(std::int32_t position) {
  value_.SetPosition(position);
  Show();
}

void TUpDownEdit::SetMin(std::int32_t min) {
  value_.SetMin(min);
  Show();
}

void TUpDownEdit::SetMax(std::int32_t max) {
  value_.SetMax(max);
  Show();
}

void TUpDownEdit::Show() {
  if (edit_ != nullptr) WriteWindowText(edit_, std::to_string(value_.Position()));
}

}  // namespace kvl::win
