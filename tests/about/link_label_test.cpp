// The link label's looks follow the mouse, and both about boxes show the program and the maker's
// addresses.
#include "win/link_label.h"

#include <gtest/gtest.h>

#include <thread>

#include "about/about_box.h"
#include "about/about_ids.h"
#include "e2e/driver.h"

namespace kvl {
namespace {

TEST(LinkLabel, TurnsRedUnderTheMouseAndBlueAgainWhenItLeaves) {
  HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100,
                                  nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  HWND label = ::CreateWindowExA(0, "STATIC", "https://example.org", WS_CHILD | WS_VISIBLE, 10, 10,
                                 200, 20, parent, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  {
    win::LinkLabel link;
    link.Attach(label, "https://example.org", "a hint");
    EXPECT_FALSE(link.Hot());
    EXPECT_EQ(link.TextColor(), RGB(0, 0, 255));
    // The real pointer moves over the label and away: the label tracks its leaving itself.
    RECT area;
    ::GetWindowRect(label, &area);
    ::SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    ASSERT_TRUE(e2e::WaitUntil([&] {
      ::SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
      return link.Hot();
    }));
    EXPECT_EQ(link.TextColor(), RGB(255, 0, 0));
    ::SetCursorPos(area.right + 200, area.bottom + 200);
    EXPECT_TRUE(e2e::WaitUntil([&] { return !link.Hot(); }));
    EXPECT_EQ(link.TextColor(), RGB(0, 0, 255));
    ::EnableWindow(label, FALSE);
    EXPECT_EQ(link.TextColor(), ::GetSysColor(COLOR_GRAYTEXT));
    ::UpdateWindow(label);  // painting in any state must not fail
    ::EnableWindow(label, TRUE);
    EXPECT_EQ(link.TextColor(), RGB(0, 0, 255));
  }
  // The label outlives the link object, and the link outlives nothing it handed out.
  ::SendMessageA(label, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  ::DestroyWindow(parent);
}

// Both programs' boxes, shown in this process: the name in bold Tahoma 19 pixels high, the
// version, and the maker's addresses (the mail address shown without its scheme).
TEST(AboutBox, ShowsNameVersionAndAddresses) {
  struct Case {
    void (*show)(HWND, const std::string&, const std::string&);
    const char* name;
    const char* version;
  };
  for (const Case& c : {Case{about::ShowKorvaleAbout, "Korvale", "Version: 3.0  Build: 20030801"},
                        Case{about::ShowMintorAbout, "Mintor", "Version: 2.0"}}) {
    std::string caption, name, version, web, mail;
    LOGFONTA font{};
    std::thread closer([&] {
      const HWND box = e2e::WaitForWindow({::GetCurrentProcessId(), "#32770", "About", {}});
      if (box == nullptr) return;
      caption = e2e::Text(box);
      name = e2e::Text(e2e::Child(box, IDC_PRODUCT_NAME));
      version = e2e::Text(e2e::Child(box, IDC_VERSION));
      web = e2e::Text(e2e::Child(box, IDC_ABOUT_WEB));
      mail = e2e::Text(e2e::Child(box, IDC_ABOUT_MAIL));
      const auto shown = reinterpret_cast<HFONT>(
          ::SendMessageA(e2e::Child(box, IDC_PRODUCT_NAME), WM_GETFONT, 0, 0));
      ::GetObjectA(shown, sizeof font, &font);
      e2e::Click(e2e::Child(box, IDOK));
    });
    c.show(nullptr, "https://www.example.com", "mailto:help@example.com");
    closer.join();
    EXPECT_EQ(caption, "About");
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(version, c.version);
    EXPECT_EQ(web, "https://www.example.com");
    EXPECT_EQ(mail, "help@example.com");
    EXPECT_STREQ(font.lfFaceName, "Tahoma") << c.name;
    EXPECT_EQ(font.lfHeight, -19) << c.name;
    EXPECT_EQ(font.lfWeight, FW_BOLD) << c.name;
  }
}

}  // namespace
}  // namespace kvl
