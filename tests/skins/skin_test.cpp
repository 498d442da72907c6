#include "skins/skin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "skins/skin_art.h"

namespace kvl::skins {
namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void Put(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 24-bit bitmap file whose pixel colours come from colour(x, y).
std::string Bitmap(int width, int height, const std::function<Rgb(int, int)>& colour) {
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  std::string bytes(54 + stride * height, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
  Put(bytes, 10, 54, 4);
  Put(bytes, 14, 40, 4);
  Put(bytes, 18, width, 4);
  Put(bytes, 22, height, 4);
  Put(bytes, 26, 1, 2);
  Put(bytes, 28, 24, 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      const std::size_t at = 54 + (height - 1 - y) * stride + x * 3;
      bytes[at] = static_cast<char>(c.Blue);
      bytes[at + 1] = static_cast<char>(c.Green);
      bytes[at + 2] = static_cast<char>(c.Red);
    }
  }
  return bytes;
}

class SkinFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    skins_ = std::string(temp) + "kvl_skins_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(skins_.c_str(), nullptr);
  }
  void TearDown() override {
    for (const std::string& f : files_) ::DeleteFileA(f.c_str());
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) ::RemoveDirectoryA(it->c_str());
    ::RemoveDirectoryA(skins_.c_str());
  }
  // A skin folder of that name holding these files.
  void MakeSkin(const std::string& name,
                const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string folder = skins_ + "\\" + name;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    folders_.push_back(folder);
    for (const auto& [file, bytes] : files) {
      WriteFile(folder + "\\" + file, bytes);
      files_.push_back(folder + "\\" + file);
    }
  }

  std::string skins_;
  std::vector<std::string> folders_;
  std::vector<std::string> files_;
};

RECT RegionBox(const Skin& skin) {
  win::UniqueRegion region = skin.CopyRegion();
  RECT box{};
  if (region) ::GetRgnBox(region.get(), &box);
  return box;
}

bool InRegion(const Skin& skin, int x, int y) {
  win::UniqueRegion region = skin.CopyRegion();
  return region && ::PtInRegion(region.get(), x, y);
}

TEST_F(SkinFolderTest, BaseSkinLoadsFromTheProgramsResources) {
  Skin skin;
  std::string name;
  skin.Load(skins_, name);
  ASSERT_NE(skin.Picture(), nullptr);
  EXPECT_EQ(skin.PictureSize().cx, 800);
  EXPECT_EQ(skin.PictureSize().cy, 600);
  EXPECT_FALSE(InRegion(skin, 0, 0));  // corner outside the rounded outline
  EXPECT_TRUE(InRegion(skin, 400, 300));
  EXPECT_TRUE(InRegion(skin, 740, 500));  // the system menu tab
  ASSERT_NE(skin.Icons(), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(skin.Icons()), 30);
  EXPECT_NE(skin.WindowFont(), nullptr);
  EXPECT_NE(skin.TreeFont(), nullptr);
  EXPECT_EQ(skin.TreeRect(), (SkinRect{296, 208, 297, 281}));
  EXPECT_EQ(skin.TreeColor(), RGB(135, 170, 184));
  EXPECT_EQ(skin.HotspotRect(Hotspot::Sys), (SkinRect{734, 481, 21, 68}));
  EXPECT_EQ(skin.Description().TreeFont.Size, 10);

  skin.Release();
  EXPECT_EQ(skin.Picture(), nullptr);
  EXPECT_EQ(skin.Icons(), nullptr);
  EXPECT_FALSE(skin.CopyRegion());
}

TEST_F(SkinFolderTest, SkinPictureAndOutlineComeFromItsFolder) {
  // 40 x 30, magenta border of 5 pixels around an opaque block; icons twice the usual size.
  const Rgb magenta{255, 0, 255};
  MakeSkin("Blue",
           {{"skin.ini",
             "[General]\nMain=face.bmp\nTransColor=255,0,255\nMail=mail.bmp\n"
             "[Buttons]\nClose=1,2,3,4\n"},
            {"face.bmp",
             Bitmap(40, 30,
                    [&](int x, int y) {
                      return x < 5 || y < 5 || x >= 35 || y >= 25 ? magenta : Rgb{10, 20, 30};
                    })},
            {"mail.bmp", Bitmap(32, 32, [](int, int) {
               return Rgb{0, 200, 0};
             })}});
  Skin skin;
  std::string name = "Blue";
  skin.Load(skins_, name);
  EXPECT_EQ(name, "Blue");
  EXPECT_EQ(skin.PictureSize().cx, 40);
  EXPECT_EQ(skin.PictureSize().cy, 30);
  const RECT box = RegionBox(skin);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.right, 35);
  EXPECT_EQ(box.bottom, 25);
  EXPECT_EQ(ImageList_GetImageCount(skin.Icons()), 30);
  EXPECT_EQ(skin.HotspotRect(Hotspot::Close), (SkinRect{1, 2, 3, 4}));
  EXPECT_FALSE(skin.HotspotRect(Hotspot::Min).Visible());
}

TEST_F(SkinFolderTest, FilesThatAreNoBitmapsLeaveTheBasePictures) {
  std::string huge = Bitmap(1, 1, [](int, int) { return Rgb{}; });
  Put(huge, 18, 100000, 4);  // claims 100000 x 1 pixels
  MakeSkin("Broken", {{"skin.ini", "[General]\nMain=face.bmp\nNew=new.bmp\nOpen=big.bmp\n"},
                      {"face.bmp", "this is no bitmap"},
                      {"new.bmp", std::string()},
                      {"big.bmp", huge}});
  Skin skin;
  std::string name = "Broken";
  skin.Load(skins_, name);
  EXPECT_EQ(name, "Broken");
  EXPECT_EQ(skin.PictureSize().cx, 800);
  EXPECT_EQ(skin.PictureSize().cy, 600);
  EXPECT_TRUE(skin.CopyRegion());  // black is not the base picture's background
  EXPECT_EQ(ImageList_GetImageCount(skin.Icons()), 30);
}

TEST_F(SkinFolderTest, MissingFolderClearsTheNameAndGivesTheBaseSkin) {
  Skin skin;
  std::string name = "Gone";
  skin.Load(skins_, name);
  EXPECT_EQ(name, "");
  EXPECT_EQ(skin.PictureSize().cx, 800);
  EXPECT_EQ(skin.HotspotRect(Hotspot::New), (SkinRect{50, 45, 59, 43}));
}

// Every GDI object this process holds. Windows counts them itself; Wine answers 0 there but
// takes a bare table index for a handle, so there the table is walked.
std::size_t LiveGdiObjects() {
  if (const DWORD counted = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS)) return counted;
  std::size_t live = 0;
  for (ULONG_PTR index = 0; index <= 0xFFFF; ++index) {
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
  }
  return live;
}

// The GDI objects a loaded skin gives out: its picture, its fonts, and the bitmaps behind its
// icon list (freed exactly when the list is).
std::vector<HGDIOBJ> GivenOut(const Skin& skin) {
  IMAGEINFO icons{};
  ::ImageList_GetImageInfo(skin.Icons(), 0, &icons);
  return {skin.Picture(), skin.WindowFont(), skin.TreeFont(), icons.hbmImage, icons.hbmMask};
}

TEST(SkinReload, AHundredReloadsFreeEachSkinAndKeepTheObjectCount) {
  std::vector<std::string> names = {""};  // the base skin, then every shipped one
  for (const auto& entry : std::filesystem::directory_iterator(KVL_SHIPPED_SKINS)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  ASSERT_GE(names.size(), 4u);
  Skin skin;
  const auto load = [&](const std::string& wanted) {
    std::string name = wanted;
    skin.Load(KVL_SHIPPED_SKINS, name);
    ASSERT_EQ(name, wanted);
  };
  // One round first, so that what is made once (font caches) is there before counting.
  for (const std::string& name : names) load(name);
  const std::size_t before = LiveGdiObjects();
  ASSERT_GT(before, 0u);

  std::vector<HGDIOBJ> previous = GivenOut(skin);
  for (std::size_t i = 0; i < 100; ++i) {
    load(names[i % names.size()]);
    const std::vector<HGDIOBJ> current = GivenOut(skin);
    for (HGDIOBJ object : current) ASSERT_NE(::GetObjectType(object), 0u) << "reload " << i;
    for (HGDIOBJ object : previous) {
      EXPECT_EQ(::GetObjectType(object), 0u) << "reload " << i << " kept " << object;
    }
    previous = current;
  }
  load(names.back());  // the skin that was loaded when counting began
  EXPECT_EQ(LiveGdiObjects(), before);
}

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR list) {
  reinterpret_cast<std::vector<ULONG_PTR>*>(list)->push_back(reinterpret_cast<ULONG_PTR>(name));
  return TRUE;
}

// Document type registration points at icon 1 of the program file: the document icon.
TEST(SkinArt, ProgramIconComesFirstAndDocumentIconSecond) {
  std::vector<ULONG_PTR> icons;
  ::EnumResourceNamesA(nullptr, MAKEINTRESOURCEA(14), CollectName,  // 14: RT_GROUP_ICON
                       reinterpret_cast<LONG_PTR>(&icons));
  ASSERT_GE(icons.size(), 2u);
  EXPECT_EQ(icons[0], ULONG_PTR{MAINICON});
  EXPECT_EQ(icons[1], ULONG_PTR{KVLDOC});
}

}  // namespace
}  // namespace kvl::skins
