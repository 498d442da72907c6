#include "update/update_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/english_texts.h"

namespace kvl::update {
namespace {

using Lines = std::vector<std::string>;

// Records what the check asks of the transfer; the test plays the transfer's events.
class FakeDownload final : public Download {
 public:
  void Start(int ticket, const std::string& url) override {
    tickets.push_back(ticket);
    urls.push_back(url);
  }
  void Abort() override { ++aborts; }
  std::vector<int> tickets;
  std::vector<std::string> urls;
  int aborts = 0;
};

const char kList[] =
    "[General]\nTotal=2\n1=A\n2=B\n"
    "[A]\nName=Korvale 3.1\nVersion=3.1\nDate=20030901\nSize=1 MB\nDownUrl=http://h/a.zip\n"
    "ShowUrl=http://h/a.htm\nDescNum=1\nDesc1=New skins.\n"
    "[B]\nName=Old\nDate=20030801\n";

const Lines kFinished = {"Reading informations...Done",
                         "Analysing informations...Done",
                         "",
                         "The following softwares available",
                         "",
                         "Software name: Korvale 3.1",
                         "Version: 3.1",
                         "Release date: 20030901",
                         "File size: 1 MB",
                         "Brief:",
                         "New skins.",
                         "",
                         "1 softwares total",
                         "Finished"};

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { check.FormShow(); }
  void ExpectIdle() {
    EXPECT_FALSE(check.Checking());
    EXPECT_EQ(check.CheckCaption(), "&Check");
    EXPECT_EQ(check.CheckHint(), "Click here to begin checking");
  }
  void ExpectChecking() {
    EXPECT_TRUE(check.Checking());
    EXPECT_EQ(check.CheckCaption(), "&Abort");
    EXPECT_EQ(check.CheckHint(), "Abort the current checking");
  }
  int Ticket() const { return download.tickets.back(); }

  UpdateTexts texts = EnglishTexts();
  FakeDownload download;
  UpdateCheck check{texts, download, "http://127.0.0.1:8080/update.ini"};
};

TEST_F(UpdateCheckTest, ACheckReadsThenListsTheNewerEntries) {
  ExpectIdle();
  check.btnCheckClick();
  ExpectChecking();
  EXPECT_EQ(download.urls, Lines{"http://127.0.0.1:8080/update.ini"});
  EXPECT_EQ(check.Lines(), Lines{"Reading informations..."});

  // The progress line replaces itself.
  check.Progress(Ticket(), 10);
  check.Progress(Ticket(), 55);
  EXPECT_EQ(check.Lines(), Lines{"Reading informations...55%"});
  check.Progress(Ticket(), -1);  // size unknown: the line stays
  EXPECT_EQ(check.Lines(), Lines{"Reading informations...55%"});

  check.DoneFile(Ticket(), kList);
  EXPECT_EQ(check.Lines(), kFinished);
  ExpectIdle();
  EXPECT_EQ(check.Names(), Lines{"Korvale 3.1"});
  EXPECT_EQ(check.ShowUrl(0), "http://h/a.htm");
  EXPECT_EQ(check.DownUrl(0), "http://h/a.zip");
  EXPECT_EQ(download.aborts, 0);
}

TEST_F(UpdateCheckTest, AbortStopsTheTransferAndDropsItsLateEvents) {
  check.btnCheckClick();
  const int first = Ticket();
  check.Progress(first, 30);
  check.btnCheckClick();
  EXPECT_EQ(download.aborts, 1);
  ExpectIdle();
  const Lines aborted = {"Reading informations...30%", "Aborted by user"};
  EXPECT_EQ(check.Lines(), aborted);

  // Events the transfer had sent before it stopped, still queued.
  check.Progress(first, 60);
  check.DoneFile(first, kList);
  check.Error(first);
  EXPECT_EQ(check.Lines(), aborted);
  EXPECT_TRUE(check.Names().empty());

  // A new check gets a new ticket; the old one stays dead.
  check.btnCheckClick();
  EXPECT_NE(Ticket(), first);
  check.DoneFile(first, kList);
  EXPECT_EQ(check.Lines(), Lines{"Reading informations..."});
  check.DoneFile(Ticket(), kList);
  EXPECT_EQ(check.Lines(), kFinished);
}

TEST_F(UpdateCheckTest, AFailureKeepsCheckingUntilTheButtonIsClicked) {
  check.btnCheckClick();
  check.Progress(Ticket(), 20);
  check.Error(Ticket());
  const Lines failed = {
      "Reading informations...20%",
      "An error occured while reading informations! Please check your internet connection."};
  EXPECT_EQ(check.Lines(), failed);
  ExpectChecking();
  EXPECT_TRUE(check.Names().empty());
  EXPECT_FALSE(check.Downloading());

  check.btnCheckClick();
  ExpectIdle();
  EXPECT_EQ(download.aborts, 0);  // nothing left to stop
  EXPECT_EQ(check.Lines().back(), "Aborted by user");
  EXPECT_EQ(download.tickets.size(), 1u);
}

TEST_F(UpdateCheckTest, ClosingStopsARunningTransfer) {
  check.FormClose();
  EXPECT_EQ(download.aborts, 0);

  check.btnCheckClick();
  check.FormClose();
  EXPECT_EQ(download.aborts, 1);
  check.DoneFile(Ticket(), kList);
  EXPECT_EQ(check.Lines(), Lines{"Reading informations..."});

  check.btnCheckClick();  // a finished check has nothing to stop
  check.Error(Ticket());
  check.FormClose();
  EXPECT_EQ(download.aborts, 1);
}

TEST_F(UpdateCheckTest, EntryButtonsNeedASelectedEntry) {
  check.btnCheckClick();
  check.DoneFile(Ticket(), kList);
  for (int selected : {-1, 1, 5}) {
    SCOPED_TRACE(selected);
    EXPECT_FALSE(check.ShowUrl(selected));
    EXPECT_FALSE(check.DownUrl(selected));
  }
}

TEST_F(UpdateCheckTest, TheEntriesLastUntilTheNextAnalysisOrShow) {
  check.btnCheckClick();
  check.DoneFile(Ticket(), kList);
  check.btnCheckClick();
  EXPECT_EQ(check.Names(), Lines{"Korvale 3.1"});  // still offered while reading again
  check.DoneFile(Ticket(), "[General]\nTotal=0\n");
  EXPECT_TRUE(check.Names().empty());
  EXPECT_FALSE(check.DownUrl(0));

  check.btnCheckClick();
  check.DoneFile(Ticket(), kList);
  check.FormShow();
  EXPECT_TRUE(check.Names().empty());
  ExpectIdle();
}

}  // namespace
}  // namespace kvl::update
