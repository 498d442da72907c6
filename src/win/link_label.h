// A link label: a static text drawn blue and underlined, red without underline while the mouse
// is over it, with the hand cursor; a click opens its address through ShellOpen. A label with
// WS_TABSTOP takes the keyboard like a button (mnemonic, Space, Enter).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace kvl::win {

// Shows text while the mouse rests on control; called again, it changes the text. The hint window
// belongs to the control's dialog and goes with it; it is returned for a later change of the text.
HWND AddHint(HWND control, const std::string& text);

class LinkLabel {
 public:
  LinkLabel() = default;
  ~LinkLabel();
  LinkLabel(const LinkLabel&) = delete;
  LinkLabel& operator=(const LinkLabel&) = delete;

  // Takes over label (a STATIC of a dialog, showing the text to click). address is what the
  // shell opens; hint, when not empty, shows while the mouse rests on the label.
  void Attach(HWND label, std::string address, const std::string& hint = {});
  // The same with something else to do on a click (a help page, another dialog).
  void Attach(HWND label, std::function<void()> onClick, const std::string& hint = {});

  // True while the mouse is over the label (drawn red, not underlined).
  bool Hot() const { return hot_; }
  // Blue, red while hot, grey while the label is disabled.
  COLORREF TextColor() const;
  const std::string& Address() const { return address_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  void Click();
  void SetHot(bool hot);

  HWND label_ = nullptr;
  HFONT underlined_ = nullptr;
  std::string address_;
  std::function<void()> onClick_;
  bool hot_ = false;
};

}  // namespace kvl::win
