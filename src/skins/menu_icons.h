// Icons of the skin beside the items of popup menus. Each item with an icon gets a picture that
// the menu's owner window draws when the menu shows, from whatever icon list the skin has then;
// so a new skin shows its icons in every menu without the menus being touched again.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>

namespace kvl::skins {

// The icon slot of a menu command; -1 for none.
using MenuIconSlot = std::function<int(UINT command)>;

// Marks every item of menu and its sub-menus whose command has a slot.
void AttachMenuIcons(HMENU menu, const MenuIconSlot& slotOf);

// The owner window's WM_MEASUREITEM and WM_DRAWITEM for those items; true when the message was
// for one of them (the window then returns TRUE).
bool MeasureMenuIcon(MEASUREITEMSTRUCT& item, const MenuIconSlot& slotOf);
bool DrawMenuIcon(const DRAWITEMSTRUCT& item, HIMAGELIST icons, const MenuIconSlot& slotOf);

}  // namespace kvl::skins
