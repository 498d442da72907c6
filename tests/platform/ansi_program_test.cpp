// platform_ansi_tests runs the file functions' tests in a program without the UTF-8 manifest.
#include <windows.h>

#include <gtest/gtest.h>

namespace kvl {
namespace {

// What those tests run against: the A functions have the system's code page, which cannot hold
// most of the names they use.
TEST(AnsiProgram, TheAFunctionsHaveTheSystemsCodePage) {
  EXPECT_EQ(::GetACP(), 1252u);
}

}  // namespace
}  // namespace kvl
