/*
 * Tests LoadSkinDescription against a fake disk and the program's string table. Disk answers
 * folder, file and text queries through the SkinFiles callbacks, Entry serves base-skin strings by
 * id, and Load keeps the name as it stands after loading, since the loader can change it. Cases
 * cover the base skin, how a skin.ini overrides or hides each part, "no" in font keys, icon slots,
 * and fallbacks for missing folders and files.
 */
#include "skins/skin_loading.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "skins/base_entries.h"

namespace kvl::skins {
namespace {

const std::string kSkins = "C:\\Korvale\\Skins";
const std::string kBlue = kSkins + "\\Blue";

// A disk holding folders, files and the texts of some of them; a file listed without a text
// exists but cannot be read.
struct Disk {
  // Only the skins folder and Blue exist at first, so any other skin name is a missing folder.
  std::set<std::string> folders{kSkins, kBlue};
  std::set<std::string> files;
  std::map<std::string, std::string> texts;

  // A file exists if listed or if it has text; reading gives nullopt for a listed file without
  // text, which stands for an unreadable file.
  SkinFiles Files() const {
    return {[this](const std::string& p) { return folders.count(p) != 0; },
            [this](const std::string& p) { return files.count(p) != 0 || texts.count(p) != 0; },
            [this](const std::string& p) -> std::optional<std::string> {
              const auto it = texts.find(p);
              if (it == texts.end()) return std::nullopt;
              return it->second;
            }};
  }
};

class SkinLoading : public ::testing::Test {
 protected:
  // The skin Blue with this skin.ini; the files named are added to the folder.
  SkinDescription LoadBlue(const std::string& ini, std::set<std::string> files = {}) {
    // Adds to disk_ without clearing it, so files from earlier calls in the same test remain.
    for (const std::string& f : files) disk_.files.insert(kBlue + "\\" + f);
    disk_.texts[kBlue + "\\skin.ini"] = ini;
    return Load("Blue");
  }
  // The loader can change name, clearing it when the folder is missing, so the value after the
  // call is kept in nameAfter_.
  SkinDescription Load(std::string name) {
    SkinDescription skin = LoadSkinDescription(kSkins, name, Entry(), disk_.Files());
    nameAfter_ = name;
    return skin;
  }
  EntryText Entry() const {
    return [this](int id) {
      const auto it = table_.find(id);
      return it == table_.end() ? std::string() : it->second;
    };
  }

  // Base-skin strings by id, built from the folder KVL_SOURCE_DIR names; unknown ids give an empty
  // string.
  const std::map<int, std::string> table_ = test::StringTable(KVL_SOURCE_DIR);
  Disk disk_;
  std::string nameAfter_;
};

const SkinFont kBaseWindowFont{"Tahoma", 8, {0, 0, 0}};
const SkinFont kBaseTreeFont{"Tahoma", 10, {0, 0, 0}};

// Collects the keys of visible hotspots, so a failure shows names rather than indexes.
std::set<std::string> VisibleHotspots(const SkinDescription& skin) {
  std::set<std::string> keys;
  for (std::size_t i = 0; i < kHotspotCount; ++i) {
    if (skin.Hotspots[i].Visible()) keys.insert(kHotspotKeys[i]);
  }
  return keys;
}

// A skin.ini that places nothing leaves every hotspot, field and the tree hidden, with black
// colours.
void ExpectAllPlacesHidden(const SkinDescription& skin) {
  EXPECT_EQ(VisibleHotspots(skin), std::set<std::string>{});
  for (const SkinRect& r : skin.FieldRects) EXPECT_FALSE(r.Visible());
  for (const Rgb& c : skin.FieldColors) EXPECT_EQ(c, Rgb{});
  EXPECT_FALSE(skin.TreeRect.Visible());
  EXPECT_EQ(skin.TreeColor, Rgb{});
}

TEST_F(SkinLoading, BaseSkinComesFromTheStringTable) {
  const SkinDescription skin = Load("");
  EXPECT_EQ(skin.PictureFile, "");
  EXPECT_EQ(skin.TransColor, (Rgb{128, 0, 128}));
  EXPECT_EQ(skin.WindowFont, kBaseWindowFont);
  EXPECT_EQ(skin.TreeFont, kBaseTreeFont);
  EXPECT_EQ(skin.TreeRect, (SkinRect{296, 208, 297, 281}));
  EXPECT_EQ(skin.TreeColor, (Rgb{135, 170, 184}));
  EXPECT_EQ(VisibleHotspots(skin), (std::set<std::string>{"Min", "Close", "Sys", "Find", "New",
                                                          "Open", "Save", "Add", "Edit", "Del"}));
  EXPECT_EQ(skin.HotspotRect(Hotspot::Find), (SkinRect{174, 144, 69, 23}));
  EXPECT_EQ(skin.HotspotRect(Hotspot::Del), (SkinRect{402, 45, 59, 43}));
  EXPECT_EQ(skin.FieldRect(Field::Title), (SkinRect{173, 308, 87, 16}));
  EXPECT_EQ(skin.FieldRect(Field::Date), (SkinRect{176, 474, 87, 16}));
  EXPECT_EQ(skin.FieldRect(Field::Find), (SkinRect{98, 181, 133, 16}));
  EXPECT_FALSE(skin.FieldRect(Field::Comment).Visible());
  EXPECT_EQ(skin.FieldColor(Field::Pass), (Rgb{167, 189, 197}));
  EXPECT_EQ(skin.FieldColor(Field::Find), (Rgb{142, 201, 224}));
  EXPECT_EQ(skin.FieldColor(Field::Comment), Rgb{});
  for (const std::string& icon : skin.IconFiles) EXPECT_EQ(icon, "");
}

TEST_F(SkinLoading, OnlyMainChangesThePictureAndHidesEverythingElse) {
  const SkinDescription skin = LoadBlue("[General]\nMain=face.bmp\n", {"face.bmp"});
  EXPECT_EQ(skin.PictureFile, kBlue + "\\face.bmp");
  // Once a skin.ini is read, TransColor defaults to black rather than the base skin's 128,0,128.
  EXPECT_EQ(skin.TransColor, Rgb{});
  EXPECT_EQ(skin.WindowFont, kBaseWindowFont);
  // The tree font follows the window font once a skin.ini is read.
  EXPECT_EQ(skin.TreeFont, kBaseWindowFont);
  for (const std::string& icon : skin.IconFiles) EXPECT_EQ(icon, "");
  ExpectAllPlacesHidden(skin);
  EXPECT_EQ(nameAfter_, "Blue");
}

TEST_F(SkinLoading, EmptyOrMalformedSkinIniHidesPlacesAndKeepsBaseLook) {
  // The length argument keeps the bytes after the leading zero, which a plain C string would cut
  // off.
  for (const std::string& ini : {std::string(), std::string("\x00\xff\xfe garbage [[[ ===", 20),
                                 std::string("[General\nMain\n=face.bmp\n")}) {
    const SkinDescription skin = LoadBlue(ini, {"face.bmp"});
    EXPECT_EQ(skin.PictureFile, "");
    EXPECT_EQ(skin.TransColor, Rgb{});
    EXPECT_EQ(skin.WindowFont, kBaseWindowFont);
    ExpectAllPlacesHidden(skin);
  }
}

TEST_F(SkinLoading, ValuesOfEverySection) {
  const SkinDescription skin = LoadBlue(
      "[general]\nTRANSCOLOR=255,0,255\n"
      "[Font]\nName=Verdana\nSize=9\nColor=10,20,30\n"
      "[Passlist]\nFontSize=12\nPosition=1,2,3,4\nColor=300,0,0\n"
      "[Buttons]\nMin=10,10,100\nAbout=5,6,7,8\nSys=1,1,0,5\n"
      "[Comment]\nPosition=9,9,90,9\nColor=1,2,3\n");
  EXPECT_EQ(skin.TransColor, (Rgb{255, 0, 255}));
  EXPECT_EQ(skin.WindowFont, (SkinFont{"Verdana", 9, {10, 20, 30}}));
  // The tree font takes its name and colour from the window font and only its size from FontSize.
  EXPECT_EQ(skin.TreeFont, (SkinFont{"Verdana", 12, {10, 20, 30}}));
  EXPECT_EQ(skin.TreeRect, (SkinRect{1, 2, 3, 4}));
  // Colour parts wrap at 256: 300 becomes 44.
  EXPECT_EQ(skin.TreeColor, (Rgb{44, 0, 0}));
  // Min=10,10,100 loads as {10,10,0,100} yet is not visible, nor is Sys with a 0 in it; of the
  // buttons only About counts.
  EXPECT_EQ(skin.HotspotRect(Hotspot::Min), (SkinRect{10, 10, 0, 100}));
  EXPECT_EQ(VisibleHotspots(skin), std::set<std::string>{"About"});
  EXPECT_EQ(skin.FieldRect(Field::Comment), (SkinRect{9, 9, 90, 9}));
  EXPECT_EQ(skin.FieldColor(Field::Comment), (Rgb{1, 2, 3}));
  EXPECT_FALSE(skin.FieldRect(Field::Title).Visible());
}

TEST_F(SkinLoading, NoMeansAbsentForFontKeysOnly) {
  struct Case {
    const char* ini;
    SkinFont window;
    SkinFont tree;
  };
  // Only lower-case "no" means absent, for [Font] keys and their Passlist forms; "No" and "NO" are
  // names, and a Size that is no number gives 0.
  const Case cases[] = {
      {"[Font]\nName=no\nSize=no\nColor=no\n", kBaseWindowFont, kBaseWindowFont},
      {"[Font]\nName=No\n", {"No", 8, {}}, {"No", 8, {}}},
      {"[Font]\nName=NO\n[Passlist]\nFontName=no\n", {"NO", 8, {}}, {"NO", 8, {}}},
      {"[Passlist]\nFontName=Arial\nFontSize=no\nFontColor=1,1,1\n",
       kBaseWindowFont,
       {"Arial", 8, {1, 1, 1}}},
      {"[Font]\nSize=x\n", {"Tahoma", 0, {}}, {"Tahoma", 0, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    const SkinDescription skin = LoadBlue(c.ini);
    EXPECT_EQ(skin.WindowFont, c.window);
    EXPECT_EQ(skin.TreeFont, c.tree);
  }
  // "no" is an ordinary value elsewhere: a colour with no digits, black.
  EXPECT_EQ(LoadBlue("[Passlist]\nColor=no\n").TreeColor, Rgb{});
}

TEST_F(SkinLoading, IconKeysFillTheirOwnSlotWhenTheFileExists) {
  struct Case {
    const char* key;
    std::size_t slot;
  };
  // Each key fills one fixed slot of the kIconCount icon files and the others stay empty.
  const Case cases[] = {{"Mail", 29},  {"Web", 28}, {"Add", 12},   {"Delete", 14},
                        {"Close", 17}, {"New", 5},  {"Update", 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const SkinDescription skin =
        LoadBlue(std::string("[General]\n") + c.key + "=icon.bmp\n", {"icon.bmp"});
    for (std::size_t slot = 0; slot < kIconCount; ++slot) {
      EXPECT_EQ(skin.IconFiles[slot], slot == c.slot ? kBlue + "\\icon.bmp" : "") << slot;
    }
  }
}

TEST_F(SkinLoading, MissingBitmapFilesKeepTheBasePictures) {
  // Files that do not exist, and an empty value, leave the picture and every icon at the base's
  // empty path.
  const SkinDescription skin = LoadBlue("[General]\nMain=gone.bmp\nMail=gone.bmp\nWeb=\n");
  EXPECT_EQ(skin.PictureFile, "");
  for (const std::string& icon : skin.IconFiles) EXPECT_EQ(icon, "");
}

TEST_F(SkinLoading, FolderAndSkinIniFallbacks) {
  struct Case {
    const char* what;
    std::string name;
    bool unreadableIni;
    std::string nameAfter;
  };
  const Case cases[] = {
      {"missing folder clears the name", "Gone", false, ""},
      {"folder without skin.ini keeps the name", "Blue", false, "Blue"},
      {"unreadable skin.ini keeps the name", "Blue", true, "Blue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Disk per case, so a listed skin.ini from one case does not leak into the next.
    disk_ = Disk();
    if (c.unreadableIni) disk_.files.insert(kBlue + "\\skin.ini");
    const SkinDescription skin = Load(c.name);
    EXPECT_EQ(nameAfter_, c.nameAfter);
    // In all three cases the base look stays whole: transparent colour, tree font and ten visible
    // hotspots.
    EXPECT_EQ(skin.TransColor, (Rgb{128, 0, 128}));
    EXPECT_EQ(skin.TreeFont, kBaseTreeFont);
    EXPECT_EQ(VisibleHotspots(skin).size(), 10u);
  }
}

}  // namespace
}  // namespace kvl::skins
