// Which skins there are and which one is in use: the skin picker's list and selection, its
// description text, and the random skin drawn at start. Pure rules over names; the folder
// listing and the dialog are Windows code (skin_folders.h, skin_picker.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvl::skins {

// One entry of the skins folder as the file system lists it.
struct FolderEntry {
  std::string Name;
  bool Directory = false;
  bool Hidden = false;
  bool System = false;
};

// The skins: the sub-folders in listing order. Plain files, hidden and system folders and the
// "." and ".." entries are no skins.
std::vector<std::string> SkinNames(const std::vector<FolderEntry>& listing);

// A whole number from lo to hi, both included, each equally likely.
using UniformDraw = std::function<int(int lo, int hi)>;

// The skin for this start: the base skin ("") or one of skins, each equally likely; with
// neverBase the base skin only when there is no skin at all.
std::string RandomSkin(const std::vector<std::string>& skins, bool neverBase,
                       const UniformDraw& draw);

// The picker's list, its selection, and what choosing an entry does to the skin name. Entry 0
// is the base skin, then the skins in listing order.
class SkinChoice {
 public:
  // The entry selected at the start: 0 for an empty name, else the first skin whose name is
  // exactly skinName (letter case counts), else none (-1).
  SkinChoice(std::vector<std::string> skins, const std::string& skinName);

  // The skins, without the base skin's entry.
  const std::vector<std::string>& Skins() const { return skins_; }
  // The entry last applied; -1 when none is.
  int Remembered() const { return remembered_; }

  // The user selected entry index: true when the skin must be applied anew, with skinName set
  // to the entry's skin. Selecting the entry already applied (or no entry) changes nothing.
  bool Choose(int index, std::string& skinName);

 private:
  std::vector<std::string> skins_;
  int remembered_ = -1;
};

// What the picker shows about the skin in use: the base skin's own line, or the skin folder's
// info.txt (nullopt: no such file, "(No info available)").
enum class InfoKind { BaseSkin, FolderText, NoInfo };
struct SkinInfo {
  InfoKind Kind = InfoKind::BaseSkin;
  std::string Text;  // FolderText only, with line breaks as an edit box shows them
};
// rememberedIndex 0 is the base skin; any other (-1 too) describes the folder of the skin name,
// whose info.txt is read as SkinFileText.
SkinInfo InfoFor(int rememberedIndex, const std::optional<std::string>& infoFile);

// Text with every line break as CR LF, which is what a multi-line edit box breaks lines at.
std::string WithCrLf(const std::string& text);

}  // namespace kvl::skins
