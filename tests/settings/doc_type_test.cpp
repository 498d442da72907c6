/*
 * Tests file-type registration against an in-memory key store. RegisterDocumentType writes the
 * class key Korvale.kvl with its description, icon index 1, default open verb and a command that
 * quotes the program and %1. It points .kvl at that class with a content type. If .kvl already
 * named another class, that name is kept under "Korvale back", and UnregisterDocumentType deletes
 * the class key and restores the kept name.
 */
#include "settings/doc_type.h"

#include <gtest/gtest.h>

#include "settings/memory_key_store.h"

namespace kvl {
namespace {

using Values = MemoryKeyStore::Values;

// Program path, type description and open-verb label, in that order.
const DocumentTypeTexts kTexts = {"C:\\Korvale\\Korvale.exe", "Korvale document", "&Open"};

void ExpectTypeKeys(MemoryKeyStore& classes) {
  EXPECT_EQ(classes.ValuesOf("Korvale.kvl"), (Values{{"", std::string("Korvale document")}}));
  EXPECT_EQ(classes.ValuesOf("Korvale.kvl\\DefaultIcon"),
            (Values{{"", std::string("\"C:\\Korvale\\Korvale.exe\",1")}}));
  EXPECT_EQ(classes.ValuesOf("Korvale.kvl\\shell"), (Values{{"", std::string("open")}}));
  EXPECT_EQ(classes.ValuesOf("Korvale.kvl\\shell\\open"), (Values{{"", std::string("&Open")}}));
  EXPECT_EQ(classes.ValuesOf("Korvale.kvl\\shell\\open\\Command"),
            (Values{{"", std::string("\"C:\\Korvale\\Korvale.exe\" \"%1\"")}}));
}

TEST(DocumentType, FreshRegistrationAndRemoval) {
  MemoryKeyStore classes;
  RegisterDocumentType(classes, kTexts);
  ExpectTypeKeys(classes);
  EXPECT_EQ(classes.ValuesOf(".kvl"), (Values{{"", std::string("Korvale.kvl")},
                                              {"Content Type", std::string("application/kvl")}}));
  UnregisterDocumentType(classes);
  EXPECT_FALSE(classes.KeyExists("Korvale.kvl"));
  EXPECT_FALSE(classes.KeyExists("Korvale.kvl\\shell\\open\\Command"));
  EXPECT_FALSE(classes.KeyExists(".kvl"));
}

TEST(DocumentType, TakenOverFromAnotherTypeAndHandedBack) {
  MemoryKeyStore classes;
  classes.OpenKey(".kvl", true)->WriteText("", "Other.Type");
  RegisterDocumentType(classes, kTexts);
  RegisterDocumentType(classes, kTexts);  // twice: the kept type stays the other one
  EXPECT_EQ(classes.ValuesOf(".kvl"), (Values{{"", std::string("Korvale.kvl")},
                                              {"Korvale back", std::string("Other.Type")},
                                              {"Content Type", std::string("application/kvl")}}));
  UnregisterDocumentType(classes);
  EXPECT_FALSE(classes.KeyExists("Korvale.kvl"));
  // Handing back restores the default value but leaves Content Type in place.
  EXPECT_EQ(classes.ValuesOf(".kvl"), (Values{{"", std::string("Other.Type")},
                                              {"Content Type", std::string("application/kvl")}}));
}

// A previous class that matches our own apart from letter case is not saved as another program's.
TEST(DocumentType, OwnTypeInAnyLetterCaseIsNotKept) {
  MemoryKeyStore classes;
  classes.OpenKey(".kvl", true)->WriteText("", "korvale.kvl");
  RegisterDocumentType(classes, kTexts);
  EXPECT_FALSE(classes.ValuesOf(".kvl").count("Korvale back"));
  ExpectTypeKeys(classes);
}

// A locked icon key does not stop the other keys being written, but a locked .kvl is never
// created.
TEST(DocumentType, LockedKeysAreSkipped) {
  MemoryKeyStore classes;
  classes.lockedKeys = {"Korvale.kvl\\DefaultIcon", ".kvl"};
  RegisterDocumentType(classes, kTexts);
  EXPECT_TRUE(classes.KeyExists("Korvale.kvl\\shell\\open\\Command"));
  EXPECT_FALSE(classes.KeyExists(".kvl"));
}

}  // namespace
}  // namespace kvl
