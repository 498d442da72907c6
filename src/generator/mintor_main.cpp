// Mintor: the password generator program. Started on its own, or by Korvale with the decimal
// handle of the window that asked.
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>

#include "generator/mintor_window.h"
#include "settings/registry_store.h"
#include "win/ui_text.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);

  kvl::RegistryStore registry(HKEY_CURRENT_USER);
  kvl::generator::TfrmMain window(registry, kvl::win::CommandLineArguments());
  if (!window.Create()) return 1;

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(window.Handle(), &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return 0;
}
