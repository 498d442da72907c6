// Saving a document only over the file its writer read. Every saver locks the document itself
// (never a lock file beside it, which sync services would copy and a crash would leave behind)
// just around comparing the file with what was read and replacing it, so that two savers never
// both replace the same file: the later one finds the other's file and merges it first. The lock
// and the comparison are written down in docs/document-format.md.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_stamp.h"
#include "core/pass_list.h"
#include "core/services.h"

namespace kvl {

// How long a save waits for another saver to let the document go: a save holds it for a moment,
// so this much means a saver that hangs, or many at once.
inline constexpr int kLockWaitMs = 3000;

// What a checked save found.
struct SaveCheck {
  // The file is not the one expected: nothing was written.
  bool changed = false;
  // Saved: the stamp of the file written, the next save's expected one. Changed: the stamp of
  // the file now (exists false when it is gone), which the save after merging expects.
  FileStamp stamp;
  // Changed: the file's bytes now, to be read as the other writer's document.
  std::vector<std::uint8_t> current;
};

// The saves of one document. The lock a save found the file changed under is kept, so that the
// caller can merge and save again without another writer coming in between; Release lets go of
// it before anything that may take long, such as asking the user for a password.
class CheckedSave {
 public:
  CheckedSave(FileSystem& fs, RandomSource& random, std::string fileName)
      : fs_(fs), random_(random), fileName_(std::move(fileName)) {}
  CheckedSave(const CheckedSave&) = delete;
  CheckedSave& operator=(const CheckedSave&) = delete;

  // Replaces the document (through symbolic links, which stay links) by bytes when the file is
  // still the one expected stamps, or is still missing when it stamps none. 0 with check.changed
  // false: written. 0 with check.changed true: another writer's file is there, nothing was written
  // and the lock is kept. Else the error code of the failed step, LockTimeoutError() when another
  // saver held the document for kLockWaitMs; the file is then untouched.
  int Write(FileStamp expected, const std::vector<std::uint8_t>& bytes, SaveCheck& check);

  // Write of the document of header, password and items; PasswordRejectedError() or
  // RandomFailureError() when it cannot be encoded, as SaveDocumentFile.
  int WriteDocument(FileStamp expected, const DocumentHeader& header, std::string_view password,
                    const ItemSource& items, SaveCheck& check);

  void Release() { lock_.reset(); }

 private:
  FileSystem& fs_;
  RandomSource& random_;
  std::string fileName_;
  std::string target_;  // fileName_ with its links followed, while locked
  std::unique_ptr<FileLock> lock_;
};

}  // namespace kvl
