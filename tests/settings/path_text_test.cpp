/*
 * Checks how a path splits into folder, file name and base name. Only the last backslash
 * separates, and the folder drops it. The base name loses the text from the last dot within the
 * file name, so a dot in a folder has no effect.
 */
#include "settings/path_text.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

TEST(PathText, SplitsAtTheLastBackslash) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* base;
  };
  const Case cases[] = {
      {"C:\\A\\b.kvl", "C:\\A", "b.kvl", "b"},
      {"C:\\b.kvl", "C:", "b.kvl", "b"},
      {"b.kvl", "", "b.kvl", "b"},
      {"", "", "", ""},
      {"C:\\A\\a.b.kvl", "C:\\A", "a.b.kvl", "a.b"},
      {"C:\\A\\.kvl", "C:\\A", ".kvl", ""},
      {"C:\\x.y\\file", "C:\\x.y", "file", "file"},  // a dot in a folder name does not count
      {"\\\\server\\share\\doc.kvl", "\\\\server\\share", "doc.kvl", "doc"},
      {"C:\\A\\", "C:\\A", "", ""},
      {"dir/b.kvl", "", "dir/b.kvl", "dir/b"},  // only the backslash separates
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathOfFile(c.path), c.folder) << c.path;
    EXPECT_EQ(NameOfFile(c.path), c.name) << c.path;
    EXPECT_EQ(BaseNameOfFile(c.path), c.base) << c.path;
  }
}

TEST(PathText, DocumentDisplayName) {
  // An empty path shows the given fallback name, and any other path is shown whole.
  EXPECT_EQ(DocumentDisplayName("", "Untitled"), "Untitled");
  EXPECT_EQ(DocumentDisplayName("C:\\d.kvl", "Untitled"), "C:\\d.kvl");
}

}  // namespace
}  // namespace kvl
