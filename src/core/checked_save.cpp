#include "core/checked_save.h"

#include <thread>

#include "core/crypto/blake2b.h"
#include "core/document_format.h"
#include "core/safe_write.h"

namespace kvl {
namespace {

// A document that appears and goes again between a look and a move, over and over, is as busy as
// one whose lock never comes free.
constexpr int kMaxLooks = 8;

// The hash of the locked file, taken as it is read: the file is never held whole.
int HashLocked(FileLock& lock, std::array<std::uint8_t, 32>& hash) {
  crypto::Blake2b blake(hash.size());
  const int rc = lock.Read([&blake](std::span<const std::uint8_t> piece) { blake.Update(piece); });
  blake.Final(hash.data());
  return rc;
}

int ReadLocked(FileLock& lock, const FileInfo& info, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(static_cast<std::size_t>(info.size));
  return lock.Read([&out](std::span<const std::uint8_t> piece) {
    out.insert(out.end(), piece.begin(), piece.end());
  });
}

}  // namespace

// expected is a copy: callers pass the stamp of the check they reuse.
int CheckedSave::Write(FileStamp expected, const std::vector<std::uint8_t>& bytes,
                       SaveCheck& check) {
  check = SaveCheck{};
  if (!lock_) target_ = fs_.FinalPath(fileName_);
  // The new file is written and flushed before the document is locked, so the lock is held only
  // for the comparison and the move. Its hash is taken meanwhile: the flush waits on the disk.
  FileStamp saved;
  saved.exists = true;
  std::string temp;
  int written = 0;
  {
    const std::jthread hasher(
        [&bytes, &saved] { crypto::Blake2bDigest(bytes, saved.hash.data(), saved.hash.size()); });
    written = WriteTemporaryBeside(fs_, random_, target_, bytes, temp);
  }
  if (written != 0) return written;
  if (const int rc = fs_.Stat(temp, saved.info); rc != 0) {
    fs_.Remove(temp);
    return rc;
  }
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

    FileStamp now;
    now.exists = true;
    if (const int rc = lock_->Info(now.info); rc != 0) return fail(rc);
    // Size and time alone would miss a rewrite to the same size within one tick of the clock.
    if (expected.exists && now.info == expected.info) {
      if (const int rc = HashLocked(*lock_, now.hash); rc != 0) return fail(rc);
    }
    if (now != expected) {
      std::vector<std::uint8_t> current;
      if (const int rc = ReadLocked(*lock_, now.info, current); rc != 0) return fail(rc);
      check.changed = true;
      check.stamp = StampOf(current, now.info);
      check.current = std::move(current);
      fs_.Remove(temp);
      return 0;
    }
    const int rc = lock_->ReplaceWith(temp);
    lock_.reset();
    if (rc == FileLock::kTryAgain) continue;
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
