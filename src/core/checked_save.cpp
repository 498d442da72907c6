#include "core/checked_save.h"

#include "core/document_format.h"
#include "core/safe_write.h"

namespace kvl {
namespace {

// A document that appears and goes again between a look and a move, over and over, is as busy as
// one whose lock never comes free.
constexpr int kMaxLooks = 8;

}  // namespace

// expected is a copy: callers pass the stamp of the check they reuse.
int CheckedSave::Write(FileStamp expected, const std::vector<std::uint8_t>& bytes,
                       SaveCheck& check) {
  check = SaveCheck{};
  if (!lock_) target_ = fs_.FinalPath(fileName_);
  // The new file is written and flushed before the document is locked, so the lock is held only
  // for the comparison and the move.
  std::string temp;
  if (const int rc = WriteTemporaryBeside(fs_, random_, target_, bytes, temp); rc != 0) return rc;
  FileInfo written;
  if (const int rc = fs_.Stat(temp, written); rc != 0) {
    fs_.Remove(temp);
    return rc;
  }
  const FileStamp saved = StampOf(bytes, written);
  auto fail = [&](int rc) {
    lock_.reset();
    fs_.Remove(temp);
    return rc;
  };

  for (int look = 0; look < kMaxLooks; ++look) {
    if (!lock_) {
      const int rc = fs_.Lock(target_, kLockWaitMs, lock_);
      if (rc != 0 && rc != fs_.MissingError()) return fail(rc);
    }
    if (!lock_) {
      // No file, so nothing to lock: the move itself makes sure none came meanwhile.
      if (expected.exists) {
        check.changed = true;
        fs_.Remove(temp);
        return 0;
      }
      const int rc = fs_.MoveNew(temp, target_);
      if (rc == fs_.AlreadyExistsError()) continue;
      if (rc != 0) return fail(rc);
      check.stamp = saved;
      return 0;
    }

    FileInfo info;
    std::vector<std::uint8_t> current;
    if (const int rc = lock_->Info(info); rc != 0) return fail(rc);
    if (const int rc = lock_->Read(current); rc != 0) return fail(rc);
    // Size and time alone would miss a rewrite to the same size within one tick of the clock.
    const FileStamp now = StampOf(current, info);
    if (now != expected) {
      check.changed = true;
      check.stamp = now;
      check.current = std::move(current);
      fs_.Remove(temp);
      return 0;
    }
    const int rc = lock_->ReplaceWith(temp);
    lock_.reset();
    if (rc != 0) return fail(rc);
    check.stamp = saved;
    return 0;
  }
  return fail(LockTimeoutError());
}

int CheckedSave::WriteDocument(FileStamp expected, const DocumentHeader& header,
                               std::string_view password, const ItemSource& items,
                               SaveCheck& check) {
  check = SaveCheck{};
  std::vector<std::uint8_t> bytes;
  if (const int rc = EncodeDocumentFile(header, password, items, random_, bytes); rc != 0) {
    return rc;
  }
  return Write(std::move(expected), bytes, check);
}

}  // namespace kvl
