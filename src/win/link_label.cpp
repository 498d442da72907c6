/*
 * Turns a dialog STATIC into a link by subclassing it. Attach sets SS_NOTIFY, makes an underlined
 * copy of the label's font, and installs Procedure with the LinkLabel as its reference data.
 * Handle then paints the text, tracks the mouse for the hot state, and turns mouse and keyboard
 * clicks into Click. Click runs onClick_ when one is set, and otherwise opens address_. AddHint
 * attaches a tooltip and records it in a window property, so that a later call finds and reuses
 * it.
 */
#include "win/link_label.h"

#include <commctrl.h>

#include "win/shell.h"
#include "win/ui_text.h"

namespace kvl::win {
namespace {

constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr COLORREF kHotColor = RGB(255, 0, 0);
constexpr UINT_PTR kSubclassId = 1;

}  // namespace

HWND AddHint(HWND control, const std::string& text) {
  static constexpr char kHintProperty[] = "KorvaleHint";
  UiText tipText(text);  // the tool keeps its own copy
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tooltip watch the control's
  // mouse messages itself, so nothing needs to relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = ::GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = tipText.data();
  // A control that has a hint already gets the new text in it.
  if (const auto shown = static_cast<HWND>(::GetPropA(control, kHintProperty))) {
    ::SendMessageA(shown, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    return shown;
  }
  // TTS_NOPREFIX shows an "&" in the hint literally. The property set below is how a later call
  // finds this tooltip.
  const HWND hint = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, tool.hwnd,
                                      nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ::SendMessageA(hint, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  ::SetPropA(control, kHintProperty, hint);
  return hint;
}

LinkLabel::~LinkLabel() {
  // Removing the subclass first keeps Procedure from reaching this object through its reference
  // data after it is gone.
  if (label_ != nullptr) ::RemoveWindowSubclass(label_, Procedure, kSubclassId);
  if (underlined_ != nullptr) ::DeleteObject(underlined_);
}

void LinkLabel::Attach(HWND label, std::string address, const std::string& hint) {
  label_ = label;
  address_ = std::move(address);
  // Without SS_NOTIFY a static is transparent to the mouse.
  ::SetWindowLongPtrA(label, GWL_STYLE, ::GetWindowLongPtrA(label, GWL_STYLE) | SS_NOTIFY);

  // Only the underline flag differs from the label's own font. A label with no font falls back to
  // DEFAULT_GUI_FONT, just as Paint does.
  auto font = reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0));
  if (font == nullptr) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTA face{};
  ::GetObjectA(font, sizeof face, &face);
  face.lfUnderline = TRUE;
  underlined_ = ::CreateFontIndirectA(&face);

  ::SetWindowSubclass(label, Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this));

  if (!hint.empty()) AddHint(label, hint);
  ::InvalidateRect(label, nullptr, TRUE);
}

void LinkLabel::Attach(HWND label, std::function<void()> onClick, const std::string& hint) {
  Attach(label, std::string(), hint);
  // The shared Attach leaves address_ empty; Click checks onClick_ first.
  onClick_ = std::move(onClick);
}

COLORREF LinkLabel::TextColor() const {
  // A disabled link is greyed like any disabled text: it cannot be clicked.
  if (label_ != nullptr && !::IsWindowEnabled(label_)) return ::GetSysColor(COLOR_GRAYTEXT);
  return hot_ ? kHotColor : kLinkColor;
}

LRESULT CALLBACK LinkLabel::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self) {
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, Procedure, kSubclassId);
    // Clearing label_ stops the destructor from removing a subclass from a destroyed window.
    reinterpret_cast<LinkLabel*>(self)->label_ = nullptr;
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  return reinterpret_cast<LinkLabel*>(self)->Handle(message, wParam, lParam);
}

LRESULT LinkLabel::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    case WM_MOUSEMOVE:
      // Leave tracking is requested once for each entry; WM_MOUSELEAVE clears hot_, so the next
      // move requests it again.
      if (!hot_) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, label_, 0};
        ::TrackMouseEvent(&track);
        SetHot(true);
      }
      break;
    case WM_MOUSELEAVE: SetHot(false); break;
    case WM_SETCURSOR: ::SetCursor(::LoadCursor(nullptr, IDC_HAND)); return TRUE;
    case WM_LBUTTONUP: Click(); return 0;
    // From the keyboard a link is a button: its mnemonic, Space and Enter click it.
    case WM_GETDLGCODE: {
      // lParam is the keyboard message the dialog manager is about to process, or null. Claiming
      // Enter and Space keeps the dialog from treating them as its own keys, so they reach
      // WM_KEYDOWN below.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      const bool key = msg != nullptr && msg->message == WM_KEYDOWN &&
                       (msg->wParam == VK_RETURN || msg->wParam == VK_SPACE);
      return DLGC_BUTTON | (key ? DLGC_WANTMESSAGE : 0);
    }
    // BM_CLICK, the message a button gets to be clicked, clicks the link too.
    case BM_CLICK: Click(); return 0;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_SPACE) {
        Click();
        return 0;
      }
      break;
    case WM_SETFOCUS:
    // Focus changes repaint the label, so Paint adds or removes the focus rectangle.
    case WM_KILLFOCUS: ::InvalidateRect(label_, nullptr, TRUE); break;
    // The static control would draw its own text at once; the link repaints in its colours.
    case WM_ENABLE: ::InvalidateRect(label_, nullptr, TRUE); return 0;
    default: break;
  }
  // Everything not handled here goes on to the static control's own procedure.
  return ::DefSubclassProc(label_, message, wParam, lParam);
}

void LinkLabel::Click() {
  if (onClick_) {
    onClick_();
  } else {
    ShellOpen(address_);
  }
}

void LinkLabel::SetHot(bool hot) {
  hot_ = hot;
  ::InvalidateRect(label_, nullptr, TRUE);
}

void LinkLabel::Paint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(label_, &paint);
  // When the parent returns no brush for WM_CTLCOLORSTATIC, the label is filled with the button
  // face colour instead.
  RECT area;
  ::GetClientRect(label_, &area);
  // The dialog's own background, as for any static text.
  auto brush = reinterpret_cast<HBRUSH>(::SendMessageA(::GetParent(label_), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(label_)));
  ::FillRect(dc, &area, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
  auto plain = reinterpret_cast<HFONT>(::SendMessageA(label_, WM_GETFONT, 0, 0));
  if (plain == nullptr) plain = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // Hot text uses the plain font, so the underline disappears under the mouse. If the underlined
  // font could not be made, the plain one is used throughout.
  const HGDIOBJ old = ::SelectObject(dc, hot_ || underlined_ == nullptr ? plain : underlined_);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, TextColor());
  const UiText text(ReadWindowText(label_));
  // As any static text: "&" marks the mnemonic unless the label says otherwise.
  const UINT prefix = (::GetWindowLongA(label_, GWL_STYLE) & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  ::DrawTextA(dc, text.c_str(), -1, &area, DT_LEFT | DT_SINGLELINE | prefix);
  // The focus rectangle surrounds only the text: DT_CALCRECT measures the text into extent without
  // drawing it.
  if (::GetFocus() == label_) {
    RECT extent = area;
    ::DrawTextA(dc, text.c_str(), -1, &extent, DT_LEFT | DT_SINGLELINE | DT_CALCRECT | prefix);
    ::DrawFocusRect(dc, &extent);
  }
  ::SelectObject(dc, old);
  ::EndPaint(label_, &paint);
}

}  // namespace kvl::win
