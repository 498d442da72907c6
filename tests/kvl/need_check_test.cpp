// kvl passwd --need-check: turning on the check of the master password of a document made without
// it, the one change that lets the other writing commands go without --force.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/pass_list.h"
#include "kvl/fake_host.h"

namespace kvl::cli {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class NeedCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // ctest runs the cases side by side: each has a document of its own.
    doc_ = (fs::temp_directory_path() /
            (std::string("kvl_need_check_") +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".kvl"))
               .string();
    fs::remove(doc_);
  }
  void TearDown() override { fs::remove(doc_); }

  void Import(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"import", doc_, "--classic", "--user", "Ann", "--hint", "h"};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(RunKvl(host_, args, "pass1234\n{\"items\": [{\"title\": \"A\"}]}").rc, 0);
  }

  FakeHost host_;
  std::string doc_;
};

TEST_F(NeedCheck, TurnsTheCheckOnKeepingThePasswordOnlyWithForce) {
  Import({});
  const std::string before = ReadWhole(doc_);
  Result r = RunKvl(host_, {"passwd", doc_, "--need-check"}, "pass1234\n");
  EXPECT_EQ(r.rc, kExitData);
  EXPECT_EQ(r.err, "kvl: " + doc_ +
                       ": does not check its master password, so a wrong one would save "
                       "unreadable texts over it; add --force if the password is right\n");
  EXPECT_EQ(ReadWhole(doc_), before);

  // No new password is asked: the line after the current one is not read.
  r = RunKvl(host_, {"passwd", doc_, "--need-check", "--force"}, "pass1234\nnot read\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(RunKvl(host_, {"info", doc_}).out,
            "user: \"Ann\"\nhint: \"h\"\nformat: classic\nneed_check: true\nitems: 1\n");
  EXPECT_EQ(RunKvl(host_, {"list", doc_}, "mistyped\n").rc, kOpenWrongPassword);
  r = RunKvl(host_, {"list", doc_}, "pass1234\n");
  EXPECT_EQ(r.out, "A\n");
  EXPECT_EQ(r.err, "");
  // The writing commands no longer need --force.
  EXPECT_EQ(RunKvl(host_, {"rm", doc_, "A"}, "pass1234\n").rc, 0);
}

TEST_F(NeedCheck, ADocumentThatChecksAlreadyStaysAsItIs) {
  Import({"--need-check"});
  const std::string before = ReadWhole(doc_);
  const Result r = RunKvl(host_, {"passwd", doc_, "--need-check"}, "pass1234\n");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, "kvl: " + doc_ + ": checks its master password already; nothing to change\n");
  EXPECT_EQ(ReadWhole(doc_), before);
  // With --hint there is something to change, and the password stays.
  ASSERT_EQ(RunKvl(host_, {"passwd", doc_, "--need-check", "--hint", "new"}, "pass1234\n").rc, 0);
  EXPECT_EQ(RunKvl(host_, {"info", doc_}).out,
            "user: \"Ann\"\nhint: \"new\"\nformat: classic\nneed_check: true\nitems: 1\n");
  EXPECT_EQ(RunKvl(host_, {"list", doc_}, "pass1234\n").out, "A\n");
}

}  // namespace
}  // namespace kvl::cli
