// The skin picker and the random skin at start, driven through Korvale's windows under Wine.
// Each test runs a copy of Korvale.exe from a folder of its own, so that it decides which skins
// lie beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "app/action_table.h"
#include "e2e/driver.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "skins/skin_picker_ids.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

// Picture sizes of the shipped skins and of the base skin.
constexpr SIZE kBaseSize{800, 600};
constexpr SIZE kPocketSize{300, 380};
constexpr SIZE kMidnightSize{720, 520};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class SkinPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    registry_.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);  // no plug-ins to load
    folder_ = fs::temp_directory_path() / "kvl-skins-e2e";
    fs::remove_all(folder_);
    fs::create_directories(skins());
    fs::copy_file(WindowsPath(KVL_KORVALE_EXE), folder_ / "Korvale.exe");
    SetSetting("ShowWelcome", 0);
  }
  void TearDown() override {
    korvale_.Kill();
    registry_.DeleteKeyTree(kProgramKey);
    fs::remove_all(folder_);
  }

  fs::path skins() const { return folder_ / "Skins"; }
  // A shipped skin, copied under another name.
  void AddShippedSkin(const std::string& shipped, const std::string& as) {
    fs::copy(fs::path(WindowsPath(KVL_SHIPPED_SKINS)) / shipped, skins() / as,
             fs::copy_options::recursive);
  }

  void SetSetting(const char* name, std::int32_t value) {
    registry_.OpenKey(kSettingsKey, true)->WriteNumber(name, value);
  }
  void SetSetting(const char* name, const std::string& value) {
    registry_.OpenKey(kSettingsKey, true)->WriteText(name, value);
  }
  std::optional<std::string> StoredText(const char* name) {
    auto key = registry_.OpenKey(kSettingsKey, false);
    return key ? key->ReadText(name) : std::nullopt;
  }
  std::optional<std::int32_t> StoredNumber(const char* name) {
    auto key = registry_.OpenKey(kSettingsKey, false);
    return key ? key->ReadNumber(name) : std::nullopt;
  }

  void Start() {
    ASSERT_TRUE(korvale_.Start((folder_ / "Korvale.exe").string())) << folder_;
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
    ASSERT_NE(main_, nullptr) << "the main window did not appear";
  }
  void Stop() {
    ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::Quit), 0);
    ASSERT_TRUE(korvale_.WaitForExit().has_value());
  }

  HWND OpenPicker() {
    ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::Skin), 0);
    picker_ = WaitForWindow({korvale_.Id(), "#32770", "Skin Picker", {}});
    EXPECT_NE(picker_, nullptr) << "no skin picker";
    return picker_;
  }

  SIZE MainSize() const {
    RECT r{};
    ::GetWindowRect(main_, &r);
    return {r.right - r.left, r.bottom - r.top};
  }
  // Waits until the main window has the size of a skin's picture.
  bool WaitForSize(SIZE size) {
    return WaitUntil([&] {
      const SIZE now = MainSize();
      return now.cx == size.cx && now.cy == size.cy;
    });
  }
  // True when the window has a shape of its own, false when it is a plain rectangle (no region,
  // or one that covers the whole window).
  bool Shaped() const {
    const SIZE size = MainSize();
    win::UniqueRegion region(::CreateRectRgn(0, 0, 0, 0));
    win::UniqueRegion whole(::CreateRectRgn(0, 0, size.cx, size.cy));
    const int kind = ::GetWindowRgn(main_, region.get());
    return (kind == SIMPLEREGION || kind == COMPLEXREGION) &&
           !::EqualRgn(region.get(), whole.get());
  }

  std::vector<std::string> Entries() const {
    HWND list = Child(picker_, IDC_SKIN_LIST);
    std::vector<std::string> entries;
    const auto count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
    // Across processes Wine hands the text back in UTF-16 whichever form was asked for; the
    // names here are ASCII.
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t text[512] = {};
      ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      std::string ascii;
      for (const wchar_t* c = text; *c != 0; ++c) ascii += static_cast<char>(*c);
      entries.push_back(ascii);
    }
    return entries;
  }
  int Selected() const {
    return static_cast<int>(::SendMessageA(Child(picker_, IDC_SKIN_LIST), LB_GETCURSEL, 0, 0));
  }
  // Selects an entry as a click does: the selection moves, then the dialog hears of it.
  void Choose(int index) {
    HWND list = Child(picker_, IDC_SKIN_LIST);
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageA(picker_, WM_COMMAND, MAKEWPARAM(IDC_SKIN_LIST, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
  }
  std::string Info() const { return Text(Child(picker_, IDC_SKIN_INFO)); }
  void Toggle(int box) { ::SendMessageA(Child(picker_, box), BM_CLICK, 0, 0); }

  RegistryStore registry_{HKEY_CURRENT_USER};
  fs::path folder_;
  Program korvale_;
  HWND main_ = nullptr;
  HWND picker_ = nullptr;
};

TEST_F(SkinPickerTest, RandomSkinWithNeverBaseAndOneSkinIsAlwaysThatSkin) {
  AddShippedSkin("Pocket", "Only");
  SetSetting("RandomSkin", 1);
  SetSetting("RandomBase", 1);
  for (int start = 0; start < 6; ++start) {
    SetSetting("SkinName", "");
    Start();
    EXPECT_TRUE(WaitForSize(kPocketSize)) << "start " << start;
    EXPECT_EQ(StoredText("SkinName"), "Only") << "start " << start;
    Stop();
  }
}

TEST_F(SkinPickerTest, RandomSkinReachesTheBaseAndEverySkin) {
  AddShippedSkin("Pocket", "Small");
  AddShippedSkin("Midnight", "Dark");
  SetSetting("RandomSkin", 1);
  SetSetting("RandomBase", 0);
  // Each start draws one of three; 40 starts miss one of them with a chance below 1 in 10^6.
  std::set<std::string> seen;
  for (int start = 0; start < 40 && seen.size() < 3; ++start) {
    Start();
    const std::optional<std::string> name = StoredText("SkinName");
    ASSERT_TRUE(name.has_value());
    const SIZE expected = *name == "" ? kBaseSize : *name == "Small" ? kPocketSize : kMidnightSize;
    EXPECT_TRUE(WaitForSize(expected)) << *name;
    seen.insert(*name);
    Stop();
  }
  EXPECT_EQ(seen, (std::set<std::string>{"", "Small", "Dark"}));
}

TEST_F(SkinPickerTest, PickerListsChoosesAndSavesOnlyThroughClose) {
  AddShippedSkin("Midnight", "Midnight");
  AddShippedSkin("Pocket", "Pocket");
  WriteAll(skins() / "NoIni" / "info.txt", "Only a description here.");
  WriteAll(skins() / "NoInfo" / "skin.ini", "[General]\r\nMain=missing.bmp\r\n");
  // Malformed: a section never closed, numbers that are no numbers, bitmaps that do not exist.
  WriteAll(skins() / "Broken" / "skin.ini",
           "[General\r\nMain=nothere.bmp\r\n[General]\r\nMain=nothere.bmp\r\nNew=gone.bmp\r\n"
           "TransColor=abc,,\r\n[Passlist]\r\nPosition=10,10,100\r\n[Buttons]\r\nMin=x,y\r\n"
           "garbage line\r\n=\r\n");
  WriteAll(skins() / "readme.txt", "not a skin");
  fs::create_directories(skins() / "Hidden");
  ::SetFileAttributesA((skins() / "Hidden").string().c_str(), FILE_ATTRIBUTE_HIDDEN);

  // The list follows the file system's own order: listed here the same way.
  std::vector<std::string> expected = {"<<Base Skin>>"};
  WIN32_FIND_DATAA found{};
  HANDLE search = ::FindFirstFileA((skins() / "*").string().c_str(), &found);
  do {
    const std::string name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != ".." &&
        name != "Hidden") {
      expected.push_back(name);
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  const auto indexOf = [&](const std::string& name) {
    return static_cast<int>(std::find(expected.begin(), expected.end(), name) - expected.begin());
  };

  // A name that matches a folder only without regard to case: the skin loads, no entry is
  // selected, the description still comes from that folder.
  SetSetting("SkinName", "midnight");
  Start();
  ASSERT_TRUE(WaitForSize(kMidnightSize));
  ASSERT_NE(OpenPicker(), nullptr);
  EXPECT_EQ(Entries(), expected);
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(Info(), ReadAll(skins() / "Midnight" / "info.txt"));
  EXPECT_FALSE(IsChecked(Child(picker_, IDC_SKIN_RANDOM)));
  EXPECT_FALSE(IsEnabled(Child(picker_, IDC_SKIN_BASE)));
  EXPECT_EQ(Text(Child(picker_, IDC_SKIN_MORE)), "https://www.tessaron.com/redirect/kvlskin.htm");

  // Each choice re-skins at once: shape, size, the tree.
  Choose(indexOf("Pocket"));
  EXPECT_TRUE(WaitForSize(kPocketSize));
  EXPECT_FALSE(Shaped()) << "a picture without transparent pixels keeps the plain rectangle";
  EXPECT_EQ(Info(), ReadAll(skins() / "Pocket" / "info.txt"));
  // Choosing it again does not load it again (the changed skin.ini would change the size).
  const std::string pocketIni = ReadAll(skins() / "Pocket" / "skin.ini");
  WriteAll(skins() / "Pocket" / "skin.ini", "[General]\r\n");
  Choose(indexOf("Pocket"));
  EXPECT_EQ(MainSize().cx, kPocketSize.cx);
  WriteAll(skins() / "Pocket" / "skin.ini", pocketIni);

  Choose(indexOf("Midnight"));
  EXPECT_TRUE(WaitForSize(kMidnightSize));
  EXPECT_TRUE(Shaped());
  HWND tree = Child(main_, IDC_MAIN_TREE);
  EXPECT_TRUE(::IsWindowVisible(tree));

  Choose(indexOf("NoIni"));  // no skin.ini: the base skin's look, under the folder's name
  EXPECT_TRUE(WaitForSize(kBaseSize));
  EXPECT_EQ(Info(), "Only a description here.");
  Choose(indexOf("NoInfo"));  // the picture it names is missing: the base picture stays
  EXPECT_TRUE(WaitForSize(kBaseSize));
  EXPECT_EQ(Info(), "(No info available)");
  EXPECT_FALSE(::IsWindowVisible(tree)) << "a skin without a tree position hides the tree";
  Choose(indexOf("Broken"));
  EXPECT_TRUE(WaitForSize(kBaseSize));
  EXPECT_FALSE(::IsWindowVisible(tree));
  EXPECT_TRUE(::IsWindow(main_));

  // The options change at once; clearing Random disables, but keeps, Never-base.
  Toggle(IDC_SKIN_RANDOM);
  EXPECT_TRUE(IsEnabled(Child(picker_, IDC_SKIN_BASE)));
  Toggle(IDC_SKIN_BASE);
  Toggle(IDC_SKIN_RANDOM);
  EXPECT_FALSE(IsEnabled(Child(picker_, IDC_SKIN_BASE)));
  EXPECT_TRUE(IsChecked(Child(picker_, IDC_SKIN_BASE)));

  // The title bar's close box keeps what was chosen but saves nothing.
  Choose(indexOf("Pocket"));
  EXPECT_TRUE(WaitForSize(kPocketSize));
  ::PostMessageA(picker_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(picker_); }));
  EXPECT_EQ(StoredText("SkinName"), "midnight");
  EXPECT_EQ(StoredNumber("RandomBase"), 0);

  // Opened again it shows the skin in use; the base entry brings the base skin back, and Close
  // stores the choice and the options.
  ASSERT_NE(OpenPicker(), nullptr);
  EXPECT_EQ(Selected(), indexOf("Pocket"));
  EXPECT_TRUE(IsChecked(Child(picker_, IDC_SKIN_BASE)));
  Choose(0);
  EXPECT_TRUE(WaitForSize(kBaseSize));
  EXPECT_TRUE(Shaped());
  EXPECT_TRUE(::IsWindowVisible(tree));
  EXPECT_EQ(Info(), "Korvale 3.0 base skin");
  Click(Child(picker_, IDC_SKIN_CLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(picker_); }));
  EXPECT_TRUE(WaitUntil([&] { return StoredText("SkinName") == ""; }));
  EXPECT_EQ(StoredNumber("RandomSkin"), 0);
  EXPECT_EQ(StoredNumber("RandomBase"), 1);
  Stop();
}

struct WindowCensus {
  DWORD process = 0;
  std::size_t windows = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM census) {
  ++reinterpret_cast<WindowCensus*>(census)->windows;
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM census) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == reinterpret_cast<WindowCensus*>(census)->process) {
    CountChild(window, census);
    ::EnumChildWindows(window, CountChild, census);
  }
  return TRUE;
}

// The windows of a process with all their children, message-only ones included: the USER objects
// a re-skin could make (the menus are made once, at start). Wine keeps no per-process count of
// GUI objects, but it lists windows like Windows.
std::size_t WindowsOf(DWORD process) {
  WindowCensus census{process};
  const auto param = reinterpret_cast<LPARAM>(&census);
  ::EnumWindows(CountTopLevel, param);
  for (HWND window = ::FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
       window = ::FindWindowExA(HWND_MESSAGE, window, nullptr, nullptr)) {
    CountTopLevel(window, param);
  }
  return census.windows;
}

// The skin's own objects are checked one by one in the skin's tests; here the window's side: the
// controls, tips and shapes the main window makes anew for each skin.
TEST_F(SkinPickerTest, AHundredReskinsLeaveTheHandleCountsWhereTheyWere) {
  AddShippedSkin("Midnight", "Midnight");
  AddShippedSkin("Pocket", "Pocket");
  Start();
  ASSERT_NE(OpenPicker(), nullptr);
  win::UniqueHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, korvale_.Id()));
  ASSERT_TRUE(process);
  // Windows counts GDI and USER objects; Wine answers 0 to both, and the windows still count.
  const auto counts = [&] {
    return std::make_tuple(::GetGuiResources(process.get(), GR_GDIOBJECTS),
                           ::GetGuiResources(process.get(), GR_USEROBJECTS),
                           WindowsOf(korvale_.Id()));
  };
  const int first = Entries()[1] == "Midnight" ? 1 : 2;
  // One round first, so that whatever is made once (caches, the tips) is there before counting.
  Choose(first);
  Choose(3 - first);
  Choose(0);
  const auto before = counts();
  ASSERT_GT(std::get<2>(before), 2u);  // at least the main window, its tree and the picker
  for (int i = 0; i < 100; ++i) Choose(i % 3);
  Choose(0);
  EXPECT_TRUE(WaitForSize(kBaseSize));
  EXPECT_EQ(counts(), before);
}

}  // namespace
}  // namespace kvl::e2e
