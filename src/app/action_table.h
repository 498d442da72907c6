// Korvale's actions: every command of the main window with its caption, hint, shortcut and
// icon, and the groups that are enabled together. Menus, hotspots and shortcuts all run these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvl {

enum class Action {
  New,
  Open,
  Save,
  Saveas,
  User,
  Close,
  Quit,
  Undo,
  Redo,
  Copy,
  Insert,
  Edit,
  Delete,
  Report,
  Clear,
  Mintor,
  Option,
  Security,
  Skin,
  MoreSkin,
  Content,
  MakerWeb,
  KVLWeb,
  Mail,
  Update,
  About,
  Find,
  CopyUser,
  CopyPass,
};
inline constexpr std::size_t kActionCount = 29;

// Modifier bits of a shortcut.
inline constexpr std::uint8_t kCtrl = 1;
inline constexpr std::uint8_t kAlt = 2;

struct ActionInfo {
  Action action;
  const char* name;  // actNew, ...
  const char* caption;
  const char* hint;
  std::uint8_t modifiers;
  std::uint16_t key;  // virtual-key code; 0: no shortcut
  int icon;           // slot of the skin's icon list; -1: none
};

// Virtual-key codes used by the shortcuts.
inline constexpr std::uint16_t kVkInsert = 0x2D, kVkDelete = 0x2E, kVkF1 = 0x70, kVkF3 = 0x72,
                               kVkF4 = 0x73;

inline constexpr std::array<ActionInfo, kActionCount> kActions = {{
    {Action::New, "actNew", "&New...", "Create a new Korvale document", kCtrl, 'N', 5},
    {Action::Open, "actOpen", "&Open...", "Open a existed Korvale document", kCtrl, 'O', 6},
    {Action::Save, "actSave", "&Save", "Save the current document", kCtrl, 'S', 7},
    {Action::Saveas, "actSaveas", "Save &as...", "Save the current document as a new filename", 0,
     0, 18},
    {Action::User, "actUser", "&User...", "View/edit the user data of the current document", 0, 0,
     8},
    {Action::Close, "actClose", "&Close", "Close the current document", kCtrl, kVkF4, 17},
    {Action::Quit, "actQuit", "&Quit", "Quit Korvale", kCtrl, 'Q', 19},
    {Action::Undo, "actUndo", "&Undo", "Undo the last action", kCtrl, 'Z', 9},
    {Action::Redo, "actRedo", "&Redo", "Redo the undid action", kCtrl, 'Y', 10},
    {Action::Copy, "actCopy", "&Copy...", "Copy data from other Korvale documents", 0, 0, 11},
    {Action::Insert, "actInsert", "&Insert...", "Insert a new password item", kCtrl, kVkInsert, 12},
    {Action::Edit, "actEdit", "&Edit...", "Edit the current password item", kCtrl, 'E', 13},
    {Action::Delete, "actDelete", "&Delete", "Delete the current password item", kCtrl, kVkDelete,
     14},
    {Action::Report, "actReport", "&Security report...",
     "View the security report for the current item", kCtrl, 'R', 20},
    {Action::Clear, "actClear", "C&lear", "Clear all items", 0, 0, 21},
    {Action::Mintor, "actMintor", "&Mintor...", "Launch Brevis Mintor", kCtrl, 'D', 4},
    {Action::Option, "actOption", "&Options...", "View the options for Korvale", kCtrl, 'P', 15},
    {Action::Security, "actSecurity", "Security &Check...", "Do the password security check",
     kCtrl | kAlt, 'C', 25},
    {Action::Skin, "actSkin", "&Skins...", "View the skin picker dialog", kCtrl | kAlt, 'S', 27},
    {Action::MoreSkin, "actMoreSkin", "&Download more skins...", "Browse the Korvale skin page", 0,
     0, 28},
    {Action::Content, "actContent", "Help &content...", "Show the help content", 0, kVkF1, 16},
    {Action::MakerWeb, "actMakerWeb", "&Tessaron website...", "Visit the Brevis Studio website", 0,
     0, 28},
    {Action::KVLWeb, "actKVLWeb", "&Korvale website...", "Visit the Korvale website", 0, 0, 28},
    {Action::Mail, "actMail", "e-&mail support...", "Contact us via e-mail", 0, 0, 29},
    {Action::Update, "actUpdate", "Check for &Update...", "Check for update online", 0, 0, 22},
    {Action::About, "actAbout", "&About...", "About Korvale", 0, 0, 24},
    {Action::Find, "actFind", "&Search...", "Search", 0, kVkF3, -1},
    {Action::CopyUser, "actCopyUser", "Copy user &name",
     "Copy the user name of the current item to the clipboard", kCtrl, 'B', -1},
    {Action::CopyPass, "actCopyPass", "Copy &password",
     "Copy the password of the current item to the clipboard", kCtrl, 'C', -1},
}};

inline constexpr const ActionInfo& InfoOf(Action a) {
  return kActions[static_cast<std::size_t>(a)];
}

// Enabled only while a document is open.
inline constexpr std::array<Action, 9> kDocumentActions = {
    Action::Save,   Action::Saveas, Action::User, Action::Close,   Action::Copy,
    Action::Insert, Action::Clear,  Action::Find, Action::Security};

// Enabled only while an item is selected.
inline constexpr std::array<Action, 5> kItemActions = {Action::Edit, Action::Delete, Action::Report,
                                                       Action::CopyUser, Action::CopyPass};

// An action's caption in a menu: the caption, then a tab and its shortcut text when it has one
// ("&Insert...\tCtrl+Ins"). Every menu shows its actions this way.
inline std::string MenuCaption(const ActionInfo& info) {
  std::string caption = info.caption;
  if (info.key == 0) return caption;
  caption += '\t';
  if (info.modifiers & kCtrl) caption += "Ctrl+";
  if (info.modifiers & kAlt) caption += "Alt+";
  switch (info.key) {
    case kVkInsert: return caption + "Ins";
    case kVkDelete: return caption + "Del";
    case kVkF1: return caption + "F1";
    case kVkF3: return caption + "F3";
    case kVkF4: return caption + "F4";
    default: return caption + static_cast<char>(info.key);
  }
}

// The command id of an action in menus and shortcuts.
inline constexpr int kFirstActionCommand = 100;
inline constexpr int CommandOf(Action a) {
  return kFirstActionCommand + static_cast<int>(a);
}

}  // namespace kvl

namespace kvl {
constexpr bool ActionTableInOrder() {
  for (std::size_t i = 0; i < kActionCount; ++i) {
    if (static_cast<std::size_t>(kActions[i].action) != i) return false;
  }
  return true;
}
static_assert(ActionTableInOrder(), "kActions must follow the order of enum Action");
}  // namespace kvl
