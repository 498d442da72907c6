// What the check before a save costs beside the save itself, on the disk, at 1,000 and 100,000
// items: the plain safe save; the checked save (the same, with the file compared with its stamp
// under the lock and the new file stamped); and the check alone (lock, stat, read and hash the
// whole file). Counters give each in milliseconds, the check's share of the plain save and how
// much longer the checked save takes than the plain one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_items.h"
#include "core/checked_save.h"
#include "core/crypto/blake2b.h"
#include "core/file_stamp.h"
#include "core/pass_list.h"
#include "core/services.h"

namespace {

namespace fs = std::filesystem;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_SaveCheck(benchmark::State& state) {
  kvl::TPassList list;
  list.MasterPassword = "a reasonably long master password";
  list.UserName = "Ada Writer";
  std::mt19937 rng(static_cast<std::uint32_t>(state.range(0)));
  std::vector<kvl::TPassItem> items;
  for (int i = 0; i < state.range(0); ++i) items.push_back(kvl::bench::RandomItem(rng));
  list.AddItems(std::move(items));

  // The disk the documents are kept on, not memory: a save ends with its data flushed there.
  const fs::path folder =
      fs::temp_directory_path() / ("kvl-bench-check-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string file = (folder / "bench.kvl").string();
  kvl::FileSystem& disk = kvl::SystemFileSystem();
  if (list.SaveFile(file) != 0) state.SkipWithError("save failed");

  Clock::duration save{}, checked{}, check{};
  for (auto _ : state) {
    auto start = Clock::now();
    if (list.SaveFile(file) != 0) state.SkipWithError("save failed");
    save += Clock::now() - start;

    std::vector<std::uint8_t> bytes;
    kvl::FileStamp stamp;
    if (kvl::ReadStamped(disk, file, bytes, stamp) != 0) state.SkipWithError("read failed");
    kvl::CheckedSave saver(disk, kvl::SystemRandom(), file);
    kvl::SaveCheck result;
    start = Clock::now();
    if (saver.WriteDocument(stamp, list.Header(), list.MasterPassword, kvl::TPassList::Items(list),
                            result) != 0 ||
        result.changed) {
      state.SkipWithError("checked save failed");
    }
    checked += Clock::now() - start;

    // What the checked save does under the lock when the file is the one expected.
    start = Clock::now();
    std::unique_ptr<kvl::FileLock> lock;
    kvl::FileStamp now;
    now.exists = true;
    kvl::crypto::Blake2b hash(now.hash.size());
    if (disk.Lock(file, kvl::kLockWaitMs, lock) != 0 || lock->Info(now.info) != 0 ||
        lock->Read([&hash](std::span<const std::uint8_t> piece) { hash.Update(piece); }) != 0) {
      state.SkipWithError("check failed");
    }
    hash.Final(now.hash.data());
    if (now != result.stamp) state.SkipWithError("the check found another file");
    lock.reset();
    check += Clock::now() - start;
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["save_ms"] = Milliseconds(save) / rounds;
  state.counters["checked_save_ms"] = Milliseconds(checked) / rounds;
  state.counters["check_ms"] = Milliseconds(check) / rounds;
  state.counters["check_share"] = Milliseconds(check) / Milliseconds(save);
  state.counters["checked_over_plain"] = Milliseconds(checked) / Milliseconds(save) - 1;
  fs::remove_all(folder);
}

BENCHMARK(BM_SaveCheck)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
