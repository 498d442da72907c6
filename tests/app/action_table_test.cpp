#include "app/action_table.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

// Every menu, the main menu and the tree's, shows an action's shortcut after a tab.
TEST(MenuCaption, ShowsTheShortcutAfterATab) {
  const struct {
    Action action;
    const char* caption;
  } cases[] = {
      {Action::Insert, "&Insert...\tCtrl+Ins"},
      {Action::Delete, "&Delete\tCtrl+Del"},
      {Action::Edit, "&Edit...\tCtrl+E"},
      {Action::Report, "&Security report...\tCtrl+R"},
      {Action::Security, "Security &Check...\tCtrl+Alt+C"},
      {Action::Content, "Help &content...\tF1"},
      {Action::Close, "&Close\tCtrl+F4"},
      {Action::Copy, "&Copy..."},
      {Action::Clear, "C&lear"},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuCaption(InfoOf(c.action)), c.caption) << c.caption;
}

}  // namespace
}  // namespace kvl
