// Korvale's program entry: one copy at a time, the main window, the message loop.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "settings/settings.h"
#include "win/handles.h"
#include "win/string_ids.h"
#include "win/text_resources.h"
#include "win/ui_text.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Plug-ins and help load by full path only: nothing planted beside a document can be loaded.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS);

  const std::string title = kvl::win::LoadText(IDS_APP_TITLE_FULL);
  kvl::win::UniqueHandle mutex(::CreateMutexA(nullptr, TRUE, kvl::win::UiText(title).c_str()));
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    kvl::win::ShowMessage(::GetDesktopWindow(), IDS_ALREADY_RUNNING, IDS_CAPTION_HINT,
                          MB_OK | MB_ICONINFORMATION);
    return 0;
  }

  kvl::Settings settings;
  kvl::TfrmMain main(settings, kvl::win::CommandLineArguments());
  if (!main.Create(instance)) return 1;
  main.Show();

  // The loop takes messages in their W form: a character typed into a text field then reaches
  // it as typed. Taken in the A form, it would be cut down to a byte of the keyboard's code page
  // first, and every letter outside that page would arrive as "?".
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (main.PreTranslateMessage(msg)) continue;
    if (::TranslateAcceleratorW(main.Handle(), main.Accelerators(), &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::CoUninitialize();
  return 0;
}
