// The save of the command's document over its file: it replaces only the file the command read,
// and takes in first what another program (Korvale, another kvl) saved there meanwhile.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/burn.h"
#include "core/checked_save.h"
#include "core/document_format.h"
#include "core/document_texts.h"
#include "core/services.h"
#include "kvl/command_context.h"
#include "kvl/exchange.h"
#include "lifecycle/merge_rules.h"

namespace kvl::cli {
namespace {

// Under the lock a merged save finds the file as it merged it; another round comes only after
// the lock was let go to ask for a password, or from a program that saves without locking.
constexpr int kMaxRounds = 8;

int Busy(Context& c) {
  return c.FailOnFile(kExitBusy, "another program is saving this document; try again");
}

int WriteFailed(Context& c, int rc, const Writable& document) {
  if (rc == TextRejectedError()) {
    const TextRefusal refusal = FindRefusedText(document.header, document.password, document.items);
    return c.FailOnFile(kExitData, "cannot be saved: " + RefusalMessage(refusal, document.items));
  }
  return c.FailOnFile(
      kExitIo, "cannot be saved: " + c.host.ErrorText(rc) + " (error " + std::to_string(rc) + ")");
}

// The list of a document as a command saves it.
TPassList ListOf(const Writable& document) {
  TPassList list;
  TPassList::Loader loader;
  loader.Reserve(document.items.Count(), 0);
  for (std::size_t i = 0; i < document.items.Count(); ++i) loader.Add(document.items.Item(i));
  loader.Apply(document.header, list);
  list.MasterPassword = document.password;
  return list;
}

// Opens what another program saved with the master passwords the command has (the one it saves
// with, then the one the file was read with), else with its own, asked for as other documents'
// are: the lock is let go meanwhile, so that no one waits on a person typing. 0 or the exit code,
// with the message written.
int OpenTheirs(Context& c, CheckedSave& saver, const std::vector<std::uint8_t>& file,
               const TPassList& ours, TPassList& theirs) {
  int rc = kOpenWrongPassword;
  // Each password tried replaces the one before in place: a freed buffer would keep it.
  for (const std::string& password : {std::cref(ours.MasterPassword), std::cref(c.read.password)}) {
    AssignSecret(theirs.MasterPassword, password);
    rc = DecodeDocument(file, theirs);
    if (rc != kOpenWrongPassword) break;
  }
  if (rc == kOpenWrongPassword) {
    saver.Release();
    SecretText typed;
    if (ReadPassword(c, "Master password for " + c.inv.file + " as another program saved it: ",
                     typed.text)) {
      AssignSecret(theirs.MasterPassword, typed.text);
      rc = DecodeDocument(file, theirs);
    }
  }
  if (rc == kOpenWrongPassword) {
    return c.FailOnFile(rc,
                        "was saved by another program meanwhile, with a master password not "
                        "given here; nothing was written");
  }
  if (rc != kOpenOk) {
    return c.FailOnFile(rc, "was saved by another program meanwhile, and that file " +
                                OpenMessage(rc) + "; nothing was written");
  }
  return RefuseUnprovenSource(c, c.inv.file + " as another program saved it", theirs.Header());
}

}  // namespace

int SaveOverFile(Context& c, const Writable& document, WhenChanged whenChanged,
                 std::optional<TPassList>& merged) {
  merged.reset();
  std::vector<std::uint8_t> bytes;
  if (const int rc = EncodeDocumentFile(document.header, document.password, document.items,
                                        c.host.Random(), bytes);
      rc != 0) {
    return WriteFailed(c, rc, document);
  }
  CheckedSave saver(c.host.Files(), c.host.Random(), c.path);
  FileStamp expected = c.read.Stamp();
  // What the next merge starts from: the document as read, then the other side as last merged.
  std::optional<TPassList> base;
  for (int round = 0;; ++round) {
    SaveCheck check;
    const int rc = saver.Write(expected, bytes, check);
    if (rc == LockTimeoutError()) return Busy(c);
    if (rc != 0) return WriteFailed(c, rc, document);
    if (!check.changed) return 0;
    if (whenChanged == WhenChanged::kRefuse) {
      return c.FailOnFile(kExitIo, "already exists (add --force to replace it)");
    }
    if (round == kMaxRounds) return Busy(c);
    expected = check.stamp;
    // Reading the other file, merging and encoding take key derivations: other savers do not
    // wait for them at first, and the next write compares the file again and merges once more
    // if it changed. A save that keeps losing that race keeps the lock through its merge, so it
    // ends (the lock's wait covers a merge).
    if (round < kMaxRounds / 2) saver.Release();
    if (whenChanged == WhenChanged::kReplace) continue;
    if (!check.stamp.exists) {
      c.err += "kvl: " + c.inv.file + ": another program removed it meanwhile; saved anew\n";
      continue;
    }

    if (!merged) merged = ListOf(document);
    TPassList theirs;
    if (const int openRc = OpenTheirs(c, saver, check.current, *merged, theirs); openRc != 0) {
      return openRc;
    }
    if (!base) {
      base.emplace();
      base->MasterPassword = c.read.password;
      if (DecodeDocument(c.read.bytes, *base) != kOpenOk) {
        return c.FailOnFile(kExitIo, "cannot be read again as it was opened");
      }
    }
    const MergeSummary summary = MergeChanges(*base, *merged, theirs, WithBackslashes(c.path));
    if (!summary.Empty()) c.err += "kvl: " + c.inv.file + ": " + DescribeMerge(summary) + "\n";
    const DocumentHeader header = merged->Header();
    const TPassList::Items items(*merged);
    if (const int encodeRc =
            EncodeDocumentFile(header, merged->MasterPassword, items, c.host.Random(), bytes);
        encodeRc != 0) {
      return WriteFailed(c, encodeRc, {header, merged->MasterPassword, items});
    }
    base = std::move(theirs);
  }
}

}  // namespace kvl::cli
