// Speed and memory of the document core at 1,000, 10,000 and 100,000 items: open, save, inserting
// an item, and the undo snapshot (a copy of the whole list). Files live in memory, so that the
// figures are the core's and not the disk's.
//
// After the runs two goal lines are printed: how much longer a ten times larger document takes
// to open, and the heap memory one undo snapshot of a 10,000-item document takes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/pass_list.h"
#include "support/fake_services.h"

namespace {

// Every byte requested from operator new since the program started.
std::atomic<std::size_t> gAllocatedBytes{0};

using kvl::TPassItem;
using kvl::TPassList;
using kvl::test::MemoryFileSystem;
using kvl::test::SeededRandom;

const std::string kFile = "bench.kvl";
constexpr double kOpenRatioGoal = 15.0;
constexpr std::size_t kSnapshotGoalBytes = 200 * 1000;

std::string RandomText(std::mt19937& rng, int minLen, int maxLen) {
  static constexpr char kChars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-_@!#";
  std::uniform_int_distribution<int> len(minLen, maxLen);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string s(static_cast<std::size_t>(len(rng)), ' ');
  for (char& c : s) c = kChars[pick(rng)];
  return s;
}

// An item as people keep them: a site or account name, a user name, a password, sometimes a note.
TPassItem RandomItem(std::mt19937& rng) {
  TPassItem item;
  item.Title = RandomText(rng, 8, 30);
  item.User = RandomText(rng, 5, 24);
  item.Password = RandomText(rng, 8, 24);
  item.Comment = rng() % 3 == 0 ? RandomText(rng, 10, 80) : std::string();
  item.Modified =
      kvl::EncodeDate(2000 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 12),
                      1 + static_cast<int>(rng() % 28));
  return item;
}

// The documents are built once per size and shared by every benchmark.
struct Document {
  TPassList list;
  std::vector<std::uint8_t> file;
};

const Document& DocumentOf(int items) {
  static std::map<int, std::unique_ptr<Document>> documents;
  std::unique_ptr<Document>& doc = documents[items];
  if (!doc) {
    doc = std::make_unique<Document>();
    doc->list.MasterPassword = "a reasonably long master password";
    doc->list.UserName = "Ada Writer";
    doc->list.PassHint = "the usual one";
    std::mt19937 rng(static_cast<std::uint32_t>(items));
    std::vector<TPassItem> batch;
    for (int i = 0; i < items; ++i) batch.push_back(RandomItem(rng));
    doc->list.AddItems(std::move(batch));
    MemoryFileSystem fs;
    SeededRandom random(1);
    if (doc->list.SaveFile(kFile, fs, random) != 0) std::abort();
    doc->file = fs.files[kFile];
  }
  return *doc;
}

void BM_Open(benchmark::State& state) {
  const Document& doc = DocumentOf(static_cast<int>(state.range(0)));
  MemoryFileSystem fs;
  fs.files[kFile] = doc.file;
  for (auto _ : state) {
    auto list = std::make_unique<TPassList>();
    list->MasterPassword = doc.list.MasterPassword;
    if (list->OpenFile(kFile, fs) != kvl::kOpenOk) state.SkipWithError("open failed");
    // Closing the document is another operation.
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.file.size()));
}

void BM_Save(benchmark::State& state) {
  const Document& doc = DocumentOf(static_cast<int>(state.range(0)));
  MemoryFileSystem fs;
  SeededRandom random(2);
  for (auto _ : state) {
    if (doc.list.SaveFile(kFile, fs, random) != 0) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.file.size()));
}

// Adding items one at a time to an n-item list, the way the item window does. Each batch starts
// again from the n-item list; that reset is not timed.
void BM_AddItem(benchmark::State& state) {
  constexpr int kBatch = 64;
  const Document& doc = DocumentOf(static_cast<int>(state.range(0)));
  std::mt19937 rng(3);
  std::vector<TPassItem> items;
  for (int i = 0; i < 1024; ++i) items.push_back(RandomItem(rng));
  std::size_t next = 0;
  TPassList list;
  for (auto _ : state) {
    state.PauseTiming();
    list.Assign(doc.list);
    state.ResumeTiming();
    for (int i = 0; i < kBatch; ++i) {
      benchmark::DoNotOptimize(list.AddItem(items[next]));
      next = (next + 1) % items.size();
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// One undo snapshot: a new list made a copy of the document.
void BM_UndoSnapshot(benchmark::State& state) {
  const Document& doc = DocumentOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto snapshot = std::make_unique<TPassList>();
    snapshot->Assign(doc.list);
    benchmark::DoNotOptimize(snapshot.get());
  }
  const std::size_t before = gAllocatedBytes.load();
  auto snapshot = std::make_unique<TPassList>();
  snapshot->Assign(doc.list);
  state.counters["heap_bytes"] = static_cast<double>(gAllocatedBytes.load() - before);
}

BENCHMARK(BM_Open)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddItem)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoSnapshot)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Passes everything on to the console and keeps the figures the goal lines need: the median when
// the runs are repeated, else the single run.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  double open10k = 0;
  double open100k = 0;
  double snapshot10kBytes = -1;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const std::string name = run.run_name.str();
      if (median) medians_.insert(name);
      if (!median && (run.run_type != Run::RT_Iteration || medians_.count(name))) continue;
      if (name == "BM_Open/10000") open10k = run.GetAdjustedRealTime();
      if (name == "BM_Open/100000") open100k = run.GetAdjustedRealTime();
      if (name == "BM_UndoSnapshot/10000") {
        if (auto it = run.counters.find("heap_bytes"); it != run.counters.end()) {
          snapshot10kBytes = it->second.value;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  if (reporter.open10k > 0 && reporter.open100k > 0) {
    std::printf("open(100k)/open(10k) = %.2f (goal: at most %.0f)\n",
                reporter.open100k / reporter.open10k, kOpenRatioGoal);
  } else {
    std::printf("open(100k)/open(10k) = not measured (run BM_Open/10000 and BM_Open/100000)\n");
  }
  if (reporter.snapshot10kBytes >= 0) {
    std::printf("undo snapshot of 10,000 items = %.0f bytes (goal: under %zu bytes)\n",
                reporter.snapshot10kBytes, kSnapshotGoalBytes);
  } else {
    std::printf("undo snapshot of 10,000 items = not measured (run BM_UndoSnapshot/10000)\n");
  }
  return 0;
}

// Counts the bytes of every allocation, so that a benchmark can report the heap memory an
// operation took. Every replaceable form but the aligned ones is replaced, so that new and delete
// always pair and nothing goes uncounted.
void* operator new(std::size_t size) {
  gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
// GCC takes any pointer from operator new handed to free as a mismatch, even in the replacement
// that pairs them on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
