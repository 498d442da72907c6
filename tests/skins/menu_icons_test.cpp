/*
 * Exercises the owner-drawn menu icon helpers on real Win32 menus: AttachMenuIcons marks items
 * whose command has a slot, MeasureMenuIcon sizes them, and DrawMenuIcon paints the slot's image
 * from an image list supplied at draw time. The slot lookup is a map behind a MenuIconSlot
 * callback that returns -1 for commands without a slot, and the test needs the marking to reach
 * items inside submenus too.
 */
#include "skins/menu_icons.h"

#include <gtest/gtest.h>

#include <map>

namespace kvl::skins {
namespace {

// Reads only the item's bitmap field, looking the item up by command id (FALSE), which also
// reaches 201 and 102 inside the submenu through the top menu.
HBITMAP PictureOf(HMENU menu, UINT command) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_BITMAP;
  EXPECT_TRUE(::GetMenuItemInfoA(menu, command, FALSE, &info)) << command;
  return info.hbmpItem;
}

TEST(MenuIcons, ItemsWithASlotDrawTheirIconInEverySubMenu) {
  const std::map<UINT, int> slots = {{101, 5}, {102, 0}, {201, 29}};
  const MenuIconSlot slotOf = [&](UINT command) {
    const auto found = slots.find(command);
    return found == slots.end() ? -1 : found->second;
  };
  HMENU menu = ::CreatePopupMenu();
  HMENU sub = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_STRING, 101, "New");
  ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu, MF_STRING, 103, "No icon");
  ::AppendMenuA(sub, MF_STRING, 201, "Mail");
  ::AppendMenuA(sub, MF_STRING, 102, "Leaf");
  ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
  AttachMenuIcons(menu, slotOf);

  // HBMMENU_CALLBACK makes Windows ask the owner window to measure and draw the item's picture.
  for (UINT command : {101u, 102u, 201u}) EXPECT_EQ(PictureOf(menu, command), HBMMENU_CALLBACK);
  EXPECT_EQ(PictureOf(menu, 103), nullptr);

  MEASUREITEMSTRUCT measure{ODT_MENU, 0, 101, 0, 0, 0};
  EXPECT_TRUE(MeasureMenuIcon(measure, slotOf));
  EXPECT_EQ(measure.itemWidth, 16u);
  EXPECT_EQ(measure.itemHeight, 16u);
  MEASUREITEMSTRUCT other{ODT_MENU, 0, 103, 0, 0, 0};
  EXPECT_FALSE(MeasureMenuIcon(other, slotOf));
  // A measure request for a button, not a menu, is refused even though command 101 has a slot.
  MEASUREITEMSTRUCT button{ODT_BUTTON, 7, 101, 0, 0, 0};
  EXPECT_FALSE(MeasureMenuIcon(button, slotOf));

  // Drawing takes the slot's image from the list given now: a red icon in slot 29.
  HIMAGELIST icons = ::ImageList_Create(16, 16, ILC_COLOR24, 30, 0);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP image = ::CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP target = ::CreateCompatibleBitmap(screen, 40, 20);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, image);
  for (int slot = 0; slot < 30; ++slot) {
    RECT all{0, 0, 16, 16};
    HBRUSH brush = ::CreateSolidBrush(slot == 29 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    ::FillRect(dc, &all, brush);
    ::DeleteObject(brush);
    ::SelectObject(dc, old);
    ::ImageList_Add(icons, image, nullptr);
    ::SelectObject(dc, image);
  }
  ::SelectObject(dc, target);
  DRAWITEMSTRUCT draw{ODT_MENU, 0, 201, ODA_DRAWENTIRE, 0, nullptr, dc, {4, 0, 40, 20}, 0};
  EXPECT_TRUE(DrawMenuIcon(draw, icons, slotOf));
  EXPECT_EQ(::GetPixel(dc, 10, 10), RGB(255, 0, 0));
  draw.itemID = 103;
  EXPECT_FALSE(DrawMenuIcon(draw, icons, slotOf));

  ::SelectObject(dc, old);
  ::DeleteObject(image);
  ::DeleteObject(target);
  ::DeleteDC(dc);
  ::ImageList_Destroy(icons);
  ::DestroyMenu(menu);
}

}  // namespace
}  // namespace kvl::skins
