/*
 * Implements the loading window and the message boxes that a PluginTable shows through
 * WindowPluginUi. The UI owns at most one modeless TfrmLoading: OpenLoadingWindow creates it,
 * ShowInitializing rewrites and resizes its hint line for each plug-in, and CloseLoadingWindow or
 * the destructor ends it. While that window is open, the fault, missing-helper and question boxes
 * are owned by it rather than by the owner window, so they come up over it. ShowInvalid always
 * uses the owner window. MakePluginLoader builds the loader that runs plug-ins in PlugHost.exe.
 */
#include "plugins/plugin_windows.h"

#include "plugins/host_channel.h"
#include "plugins/plugin_ids.h"
#include "skins/skin_art.h"
#include "win/dialog.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {

class TfrmLoading final : public win::Dialog {
 public:
  TfrmLoading() : Dialog(IDD_LOADING) {}

  // lblHint takes the text and its size; the window grows or shrinks to keep 100 pixels beside
  // it and stays centred where it was.
  void SetHint(const std::string& text) {
    const HWND label = Item(IDC_LOADING_HINT);
    ::SetWindowTextA(label, text.c_str());
    // The label is sized to the text's extent in the label's own font before the window width is
    // worked out from that extent.
    const SIZE size = TextSize(label, text);
    ::SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT window{};
    ::GetWindowRect(Handle(), &window);
    const int oldWidth = window.right - window.left;
    const int width = kLabelLeft + size.cx + 100;
    // Example: with a 150-pixel text the width becomes 88 + 150 + 100 = 338; from an old width of
    // 300 the gain is 38, so the left edge moves 19 pixels left and the centre stays put (an odd
    // gain loses half a pixel).
    const int gained = width - oldWidth;
    ::SetWindowPos(Handle(), nullptr, window.left - gained / 2, window.top, width,
                   window.bottom - window.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(Handle(), nullptr, nullptr,
                   RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }

 protected:
  // The window is sized so that its client area is 233 by 97 under its actual styles and is made
  // topmost without being activated; it is centred only after that resize.
  bool OnInit() override {
    RECT client = {0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&client, static_cast<DWORD>(::GetWindowLongPtrA(Handle(), GWL_STYLE)),
                         FALSE, static_cast<DWORD>(::GetWindowLongPtrA(Handle(), GWL_EXSTYLE)));
    ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, client.right - client.left,
                   client.bottom - client.top, SWP_NOMOVE | SWP_NOACTIVATE);
    CenterOnScreen();
    // The program's main icon is loaded shared at 32 by 32, so it is not destroyed here, and
    // placed at (32, 32).
    const HWND picture = Item(IDC_LOADING_PICTURE);
    ::SendMessageA(picture, STM_SETICON,
                   reinterpret_cast<WPARAM>(::LoadImageA(::GetModuleHandleA(nullptr),
                                                         MAKEINTRESOURCEA(MAINICON), IMAGE_ICON, 32,
                                                         32, LR_SHARED)),
                   0);
    ::SetWindowPos(picture, nullptr, 32, 32, 32, 32, SWP_NOZORDER | SWP_NOACTIVATE);
    // The hint starts with the dialog template's text, put at its fixed spot and sized to that
    // text as SetHint later does for each plug-in.
    const HWND label = Item(IDC_LOADING_HINT);
    const std::string text = ItemText(IDC_LOADING_HINT);
    const SIZE size = TextSize(label, text);
    ::SetWindowPos(label, nullptr, kLabelLeft, kLabelTop, size.cx, size.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
  }

  // Neither Enter nor Esc closes it: it goes when the loading is done.
  void OnOK() override {}
  void OnCancel() override {}

  // The dialog background and static controls are painted with the stock white brush, which needs
  // no freeing; statics draw their text transparently over it. Every other message is left
  // unhandled.
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/, bool& handled) override {
    if (message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) {
      handled = true;
      if (message == WM_CTLCOLORSTATIC) ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    return 0;
  }

 private:
  static constexpr int kClientWidth = 233;
  static constexpr int kClientHeight = 97;
  static constexpr int kLabelLeft = 88;
  static constexpr int kLabelTop = 41;

  // The label's font is selected into the label's DC only for the measurement, and the previous
  // object is put back before the DC is released.
  static SIZE TextSize(HWND label, const std::string& text) {
    SIZE size{};
    const HDC dc = ::GetDC(label);
    const HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(label, WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    return size;
  }
};

WindowPluginUi::WindowPluginUi(HWND owner) : owner_(owner) {}

// This ends a loading window that is still open when the UI goes out of scope.
WindowPluginUi::~WindowPluginUi() {
  CloseLoadingWindow();
}

void WindowPluginUi::ShowInvalid(const std::string& path) {
  win::ShowMessage(owner_, IDS_PLUGIN_INVALID, IDS_CAPTION_HINT, MB_OK | MB_ICONINFORMATION,
                   path.c_str());
}

void WindowPluginUi::ShowFault(const std::string& name) {
  win::ShowMessage(loading_ ? loading_->Handle() : owner_, IDS_PLUGIN_FAULT, IDS_CAPTION_WARNING,
                   MB_OK | MB_ICONINFORMATION, name.c_str());
}

void WindowPluginUi::ShowNoHelper(const std::string& name, const std::string& helper) {
  win::ShowMessage(loading_ ? loading_->Handle() : owner_, IDS_PLUGIN_NO_HELPER,
                   IDS_CAPTION_WARNING, MB_OK | MB_ICONINFORMATION, name.c_str(), helper.c_str());
}

void WindowPluginUi::OpenLoadingWindow() {
  // A second open keeps the existing window; when creation fails no window is kept, and later
  // calls behave as if none had been opened.
  if (loading_) return;
  loading_ = std::make_unique<TfrmLoading>();
  if (!loading_->CreateModeless(owner_)) {
    loading_.reset();
    return;
  }
  ::ShowWindow(loading_->Handle(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(loading_->Handle());
}

void WindowPluginUi::CloseLoadingWindow() {
  // Closing when no window is open does nothing.
  if (!loading_) return;
  loading_->End(IDOK);
  loading_.reset();
}

void WindowPluginUi::ShowInitializing(const std::string& name) {
  // Without an open loading window the name is not shown anywhere.
  if (loading_) loading_->SetHint(win::FormatText(IDS_PLUGIN_INITIALIZING, name.c_str()));
}

bool WindowPluginUi::AskConfigure(const std::string& name) {
  return win::ShowMessage(loading_ ? loading_->Handle() : owner_, IDS_PLUGIN_CONFIGURE,
                          IDS_CAPTION_QUESTION, MB_YESNO | MB_ICONQUESTION, name.c_str()) == IDYES;
}

bool WindowPluginUi::AskEndPlugin(const std::string& name) {
  return win::ShowMessage(loading_ ? loading_->Handle() : owner_, IDS_PLUGIN_ASK_END,
                          IDS_CAPTION_QUESTION, MB_YESNO | MB_ICONQUESTION, name.c_str()) == IDYES;
}

std::unique_ptr<PluginLoader> MakePluginLoader(const std::string& programFolder) {
  // The helper path is the folder joined with a backslash, so C:\Kv gives C:\Kv\PlugHost.exe.
  return std::make_unique<HostLoader>(programFolder + "\\PlugHost.exe");
}

}  // namespace kvl
