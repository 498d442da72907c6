// kvl on a machine without the memory a strong document's key derivation asks for: the document
// is not called damaged, and the exit code tells the case apart (docs/kvl.md).
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "core/pass_list.h"
#include "core/strong_format.h"
#include "kvl/fake_host.h"
#include "support/allocation_hook.h"
#include "support/fake_services.h"
#include "support/strong_header.h"

namespace kvl::cli {
namespace {

// Allocations above this fail while it is set; see OnAllocation at the end of this file.
std::atomic<std::size_t> gRefusedAbove{SIZE_MAX};

TEST(KvlOutOfMemory, AnOpenWithoutTheDerivationsMemoryHasItsOwnExitCode) {
  test::MemoryFileSystem disk;
  test::SeededRandom random(3);
  {
    TPassList list;
    list.MasterPassword = "pw-of-the-test";
    list.UserName = "u";
    list.Format = DocumentFormat::kStrong;
    list.StrongCosts = {1, 64, 1};
    ASSERT_EQ(list.SaveFile("doc.kvl", disk, random), 0);
  }
  // Costs within the caps that this process cannot afford: 256 MiB, where 64 MiB is all it gets.
  test::CraftCosts(disk.files["doc.kvl"], 1, kMaxStrongMemoryKiB, 1);
  FakeHost host;
  host.files = &disk;
  host.random = &random;
  gRefusedAbove = std::size_t{64} << 20;
  const Result r = RunKvl(host, {"list", "doc.kvl"}, "pw-of-the-test\n");
  gRefusedAbove = SIZE_MAX;
  EXPECT_EQ(r.rc, kOpenOutOfMemory);
  EXPECT_EQ(r.rc, 6);  // as docs/kvl.md promises
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kvl: doc.kvl: not enough memory to open it\n");
}

}  // namespace
}  // namespace kvl::cli

void kvl::test::OnAllocation(std::size_t size) {
  if (size > kvl::cli::gRefusedAbove.load(std::memory_order_relaxed)) throw std::bad_alloc();
}
