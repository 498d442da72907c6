// Secrets wiped before their memory goes back: every block a save, an open or a copy of a list
// frees is searched for the master password and the item texts (see FreedSecrets). The session's
// steps have their own case in the session tests; damaged documents in the truncation table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"
#include "support/fake_services.h"
#include "support/freed_secrets.h"
#include "support/items.h"

namespace kvl {
namespace {

using test::MakeItem;
using test::SeededRandom;
using Bytes = std::vector<std::uint8_t>;

const std::string kMaster = "Marker-Master-Password-1";
// Longer than kMaster, so that a copy of it over kMaster needs a larger buffer.
const std::string kOtherMaster = "Marker-Other-Master-Password-Longer-2";

// Items of one to four blocks, so that a buffer sized for the first would have to grow.
TPassList SampleList(DocumentFormat format) {
  TPassList list;
  list.MasterPassword = kMaster;
  list.UserName = "Ada";
  list.Format = format;
  list.StrongCosts = {1, 8, 1};
  for (int i = 0; i < 8; ++i) {
    const std::string n = std::to_string(i);
    list.AddItem(MakeItem("Title " + n, "user-" + n, "Marker-Item-Secret-" + n,
                          std::string(static_cast<std::size_t>(18 * i), 'c'),
                          EncodeDate(2024, 1, 1 + i)));
  }
  return list;
}

std::vector<std::string> Secrets() {
  std::vector<std::string> secrets = {kMaster, kOtherMaster};
  for (int i = 0; i < 8; ++i) secrets.push_back("Marker-Item-Secret-" + std::to_string(i));
  return secrets;
}

TEST(WipedSecrets, NoSaveOpenOrCopyFreesASecretUnwiped) {
  const TPassList classic = SampleList(DocumentFormat::kClassic);
  const TPassList strong = SampleList(DocumentFormat::kStrong);
  Bytes classicFile;
  Bytes strongFile;
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SeededRandom random(seed);
    ASSERT_TRUE(EncodeDocument(classic, random, classicFile));
    ASSERT_TRUE(EncodeDocument(strong, random, strongFile));

    auto save = [&](const TPassList& list) {
      return [&list, seed] {
        SeededRandom saving(seed);
        Bytes out;
        EXPECT_TRUE(EncodeDocument(list, saving, out));
      };
    };
    auto open = [](const Bytes& file, const std::string& password, int rc) {
      return [&file, &password, rc] {
        TPassList reader;
        reader.MasterPassword = password;
        EXPECT_EQ(DecodeDocument(file, reader), rc);
      };
    };
    const std::string wrong = "Marker-Master-Password-X";
    struct Case {
      const char* what;
      std::function<void()> run;
    };
    const Case cases[] = {
        {"classic save", save(classic)},
        {"strong save", save(strong)},
        {"classic open", open(classicFile, kMaster, kOpenOk)},
        {"classic open, wrong password", open(classicFile, wrong, kOpenWrongPassword)},
        {"strong open", open(strongFile, kMaster, kOpenOk)},
        {"strong open, wrong password", open(strongFile, wrong, kOpenWrongPassword)},
        // Undo and redo copy a snapshot over the document: a longer password then needs a new
        // buffer, and the old one goes.
        {"copy of a longer password over a shorter",
         [&] {
           TPassList document;
           document.Assign(classic);
           TPassList snapshot;
           snapshot.MasterPassword = kOtherMaster;
           document.Assign(snapshot);
           document.Assign(classic);
         }},
    };
    const std::vector<std::string> secrets = Secrets();
    for (const Case& c : cases) {
      test::FreedSecrets freed(secrets);
      c.run();
      EXPECT_EQ(freed.TotalHits(), 0) << c.what << ", seed " << seed;
    }
  }
}

}  // namespace
}  // namespace kvl
