// Korvale's about box in the real program under Wine: opened by its action, by the main menu and
// by its hotspot; its texts and icon; its links blue and underlined, red without underline under
// the mouse; and the addresses the shell is asked to open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "about/about_ids.h"
#include "app/action_table.h"
#include "e2e/driver.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "win/handles.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kSite[] = "http://127.0.0.1:9/korvale";
constexpr char kMail[] = "help@example.org";

// The base skin has no about hotspot: the program runs from a copy of its folder with a skin
// that places one, and the system hotspot where the base skin has it.
constexpr RECT kAboutSpot = {50, 45, 50 + 59, 45 + 43};
constexpr RECT kSysSpot = {734, 481, 734 + 21, 481 + 68};
constexpr char kSkinIni[] = "[Buttons]\r\nSys=734,481,21,68\r\nAbout=50,45,59,43\r\n";

// While it lives, the shell hands web and mail addresses to the recorder, which writes them to
// a file: what the program asked the shell to open, without a browser or a mail program.
class ShellRecorder {
 public:
  ShellRecorder() : log_(fs::temp_directory_path() / "kvl-opened.txt") {
    fs::remove(log_);
    const std::string command =
        "\"" + WindowsPath(KVL_SHELL_RECORDER_EXE) + "\" \"" + log_.string() + "\" \"%1\"";
    for (const char* scheme : {"http", "https", "mailto"}) {
      const std::string key =
          std::string("Software\\Classes\\") + scheme + "\\shell\\open\\command";
      char old[1024];
      DWORD size = sizeof old;
      const bool had = ::RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, RRF_RT_REG_SZ,
                                      nullptr, old, &size) == ERROR_SUCCESS;
      saved_.push_back({key, had ? std::optional<std::string>(old) : std::nullopt});
      Set(key, command);
    }
  }
  ~ShellRecorder() {
    for (const auto& [key, old] : saved_) {
      if (old) {
        Set(key, *old);
      } else {
        ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), nullptr);
      }
    }
    fs::remove(log_);
  }
  ShellRecorder(const ShellRecorder&) = delete;
  ShellRecorder& operator=(const ShellRecorder&) = delete;

  // The addresses opened so far, in order.
  std::vector<std::string> Opened() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  static void Set(const std::string& key, const std::string& value) {
    win::UniqueRegKey k;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                k.put(), nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(k.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
  }

  fs::path log_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What a label shows on the screen: pixels of the link colours, and whether a line of the
// colour runs under the text (an underline; letters never make so long a run).
struct Ink {
  int blue = 0;
  int red = 0;
  bool underlined = false;
};

Ink InkOf(HWND label) {
  RECT r;
  ::GetWindowRect(label, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  win::UniqueMemoryDc memory(::CreateCompatibleDC(screen));
  win::UniqueBitmap picture(::CreateCompatibleBitmap(screen, width, height));
  const HGDIOBJ old = ::SelectObject(memory.get(), picture.get());
  ::BitBlt(memory.get(), 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  ::ReleaseDC(nullptr, screen);
  Ink ink;
  for (int y = 0; y < height; ++y) {
    int run = 0;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = ::GetPixel(memory.get(), x, y);
      ink.red += c == RGB(255, 0, 0);
      ink.blue += c == RGB(0, 0, 255);
      run = c == RGB(0, 0, 255) ? run + 1 : 0;
      if (run >= 20) ink.underlined = true;
    }
  }
  ::SelectObject(memory.get(), old);
  return ink;
}

bool LooksLikeALink(HWND label) {
  const Ink ink = InkOf(label);
  return ink.blue > 0 && ink.red == 0 && ink.underlined;
}

bool LooksHot(HWND label) {
  const Ink ink = InkOf(label);
  return ink.red > 0 && ink.blue == 0 && !ink.underlined;
}

class KorvaleAboutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "Skins" / "AboutSpot");
    fs::copy_file(WindowsPath(KVL_KORVALE_EXE), folder_ / "Korvale.exe");
    std::ofstream(folder_ / "Skins" / "AboutSpot" / "skin.ini", std::ios::binary) << kSkinIni;
    registry_.DeleteKeyTree(kProgramKey);
    auto settings = registry_.OpenKey(kSettingsKey, true);
    settings->WriteNumber("ShowWelcome", 0);
    settings->WriteNumber("AutoLoad", 0);
    settings->WriteText("SkinName", "AboutSpot");
    settings->WriteText("MakerSite", kSite);
    settings->WriteText("SupportMail", kMail);
    ASSERT_TRUE(korvale_.Start((folder_ / "Korvale.exe").string()));
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    korvale_.Kill();
    registry_.DeleteKeyTree(kProgramKey);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  HWND WaitForAbout() { return WaitForWindow({korvale_.Id(), "#32770", "About", {}}); }

  void Close(HWND box) {
    Click(Child(box, IDOK));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); })) << "OK did not close the box";
  }

  // A click of the main window in the middle of a hotspot.
  void ClickHotspot(const RECT& r) {
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::PostMessageA(main_, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(main_, WM_LBUTTONUP, 0, at);
  }

  fs::path folder_ = fs::temp_directory_path() / "kvl-about";
  RegistryStore registry_{HKEY_CURRENT_USER};
  ShellRecorder shell_;
  Program korvale_;
  HWND main_ = nullptr;
};

TEST_F(KorvaleAboutTest, ShowsTheProgramAndOpensTheMakersAddresses) {
  ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::About), 0);
  HWND box = WaitForAbout();
  ASSERT_NE(box, nullptr) << "actAbout did not open the about box";

  EXPECT_EQ(Text(Child(box, IDC_PRODUCT_NAME)), "Korvale");
  const std::string version = Text(Child(box, IDC_VERSION));
  EXPECT_NE(version.find("3.0"), std::string::npos) << version;
  EXPECT_NE(version.find("20030801"), std::string::npos) << version;
  EXPECT_NE(::SendMessageA(Child(box, IDC_ABOUT_ICON), STM_GETICON, 0, 0), 0) << "no icon";
  HWND web = Child(box, IDC_ABOUT_WEB);
  HWND mail = Child(box, IDC_ABOUT_MAIL);
  EXPECT_EQ(Text(web), kSite);
  EXPECT_EQ(Text(mail), kMail);  // shown without its scheme

  // Blue and underlined; red without the underline while the mouse is over it; blue and
  // underlined again once it has left. The pointer rests past the end of the text.
  for (HWND link : {web, mail}) {
    EXPECT_TRUE(WaitUntil([&] { return LooksLikeALink(link); })) << Text(link);
    RECT r;
    ::GetWindowRect(link, &r);
    ::SetCursorPos(r.right - 3, (r.top + r.bottom) / 2);
    EXPECT_TRUE(WaitUntil([&] {
      ::PostMessageA(link, WM_MOUSEMOVE, 0, MAKELPARAM(r.right - r.left - 3, 2));
      return LooksHot(link);
    })) << Text(link)
        << " did not turn red under the mouse";
    ::SetCursorPos(r.left, r.bottom + 150);
    EXPECT_TRUE(WaitUntil([&] { return LooksLikeALink(link); }))
        << Text(link) << " did not turn back when the mouse left";
  }

  ::PostMessageA(web, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ASSERT_TRUE(WaitUntil([&] { return shell_.Opened().size() == 1; }, 30s));
  ::PostMessageA(mail, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ASSERT_TRUE(WaitUntil([&] { return shell_.Opened().size() == 2; }, 30s));
  EXPECT_EQ(shell_.Opened(), (std::vector<std::string>{kSite, std::string("mailto:") + kMail}));
  Close(box);
}

TEST_F(KorvaleAboutTest, OpensFromTheHotspotAndTheMainMenu) {
  ClickHotspot(kAboutSpot);
  HWND box = WaitForAbout();
  ASSERT_NE(box, nullptr) << "btnAbout did not open the about box";
  Close(box);

  // The system hotspot pops up the main menu; its first entry is "&About...".
  ClickHotspot(kSysSpot);
  ASSERT_NE(WaitForWindow({korvale_.Id(), "#32768", "", {}}), nullptr) << "no main menu";
  PressKey(main_, VK_DOWN);
  PressKey(main_, VK_RETURN);
  box = WaitForAbout();
  ASSERT_NE(box, nullptr) << "the main menu's About did not open the about box";
  Close(box);
  EXPECT_TRUE(shell_.Opened().empty());
}

}  // namespace
}  // namespace kvl::e2e
