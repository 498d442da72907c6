/*
 * Marks menu items for owner-drawn icons and answers the owner window's measure and draw messages
 * for them; every call maps a command to its icon slot through slotOf.
 */
#include "skins/menu_icons.h"

#include "skins/skin_description.h"

namespace kvl::skins {

void AttachMenuIcons(HMENU menu, const MenuIconSlot& slotOf) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
    // Items are addressed by position; one that cannot be read is skipped.
    if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    // An item opening a sub-menu gets no icon itself; its items are marked instead.
    if (info.hSubMenu != nullptr) {
      AttachMenuIcons(info.hSubMenu, slotOf);
      continue;
    }
    if ((info.fType & MFT_SEPARATOR) != 0 || slotOf(info.wID) < 0) continue;
    MENUITEMINFOA picture{};
    picture.cbSize = sizeof picture;
    picture.fMask = MIIM_BITMAP;
    // HBMMENU_CALLBACK makes the system ask the owner to measure and draw the picture.
    picture.hbmpItem = HBMMENU_CALLBACK;
    ::SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &picture);
  }
}

bool MeasureMenuIcon(MEASUREITEMSTRUCT& item, const MenuIconSlot& slotOf) {
  if (item.CtlType != ODT_MENU || slotOf(item.itemID) < 0) return false;
  item.itemWidth = kIconSize;
  item.itemHeight = kIconSize;
  return true;
}

bool DrawMenuIcon(const DRAWITEMSTRUCT& item, HIMAGELIST icons, const MenuIconSlot& slotOf) {
  if (item.CtlType != ODT_MENU) return false;
  const int slot = slotOf(item.itemID);
  if (slot < 0) return false;
  if (icons != nullptr) {
    // Centres the icon vertically: a 20-pixel item with 16-pixel icons draws at top + 2.
    const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - kIconSize) / 2;
    const UINT style =
        (item.itemState & ODS_GRAYED) != 0 ? ILD_TRANSPARENT | ILD_BLEND50 : ILD_TRANSPARENT;
    ::ImageList_Draw(icons, slot, item.hDC, item.rcItem.left, top, style);
  }
  // True even without an icon list, so the message still counts as handled.
  return true;
}

}  // namespace kvl::skins
