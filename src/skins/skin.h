// The loaded skin of the main window: its picture, outline, icons, fonts and the places and
// colours of its controls, as Windows objects ready to be put on the window.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "skins/skin_description.h"
#include "win/handles.h"

namespace kvl::skins {

COLORREF ToColorRef(Rgb color);

class Skin {
 public:
  // Bitmap resources ("Skin" and the icons) and the base skin's string table entries are looked
  // up in resources; null means the running program file.
  explicit Skin(HINSTANCE resources = nullptr);
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;
  ~Skin();

  // Loads the skin skinName from its folder under skinsFolder, on top of the base skin (an empty
  // name is the base skin). Whatever was loaded before is released first. Never fails: a missing
  // folder clears skinName; a missing skin.ini gives the base skin; a picture or icon file that
  // is missing, no readable bitmap or too big leaves the base picture or icon in its place. Icon
  // bitmaps of any other size than 16 x 16 are scaled to it.
  void Load(const std::string& skinsFolder, std::string& skinName);

  // Frees the picture, the icon list, the region and the fonts. Handles given out before are
  // invalid afterwards, so the window must have let go of them (or been destroyed).
  void Release();

  // The window face; the main window is exactly this size.
  HBITMAP Picture() const { return picture_.get(); }
  SIZE PictureSize() const { return pictureSize_; }

  // A new region for SetWindowRgn, which takes it over (release() the wrapper once it did). Null
  // when the picture has no opaque pixel: the window then keeps its plain rectangle.
  win::UniqueRegion CopyRegion() const;

  // 30 images of 16 x 16 pixels, slots as in kIconSlots; for the action list, both popup menus
  // and the item tree. Owned by the skin.
  HIMAGELIST Icons() const { return icons_.get(); }

  HFONT WindowFont() const { return windowFont_.get(); }
  COLORREF WindowFontColor() const { return ToColorRef(description_.WindowFont.Color); }
  HFONT TreeFont() const { return treeFont_.get(); }
  COLORREF TreeFontColor() const { return ToColorRef(description_.TreeFont.Color); }

  // Rectangles in picture pixels; a control whose rectangle is not Visible() stays hidden.
  const SkinRect& HotspotRect(Hotspot hotspot) const { return description_.HotspotRect(hotspot); }
  const SkinRect& FieldRect(Field field) const { return description_.FieldRect(field); }
  COLORREF FieldColor(Field field) const { return ToColorRef(description_.FieldColor(field)); }
  const SkinRect& TreeRect() const { return description_.TreeRect; }
  COLORREF TreeColor() const { return ToColorRef(description_.TreeColor); }

  // Everything above as the skin gave it, with names and sizes of the fonts.
  const SkinDescription& Description() const { return description_; }

 private:
  HINSTANCE resources_;
  SkinDescription description_;
  win::UniqueBitmap picture_;
  SIZE pictureSize_{};
  win::UniqueRegion region_;
  win::UniqueImageList icons_;
  win::UniqueFont windowFont_;
  win::UniqueFont treeFont_;
};

}  // namespace kvl::skins
