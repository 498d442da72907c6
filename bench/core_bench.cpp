// Speed and memory of the document core at 1,000, 10,000 and 100,000 items: open, save, inserting
// an item, and the undo snapshot (a copy of the whole list). Files live in memory, so that the
// figures are the core's and not the disk's. Then what the main window asks of its document
// session at 10,000 items: open, insert, edit, delete, undo, redo, and a search that finds nothing.
//
// Then the two formats side by side: the master-password guesses per second a stolen file allows
// (classic: its check words; strong: its key derivation at the default costs), and the open of a
// 10,000-item document in each.
//
// Then the merge a save runs when another writer changed the file: two replicas of a 10,000-item
// document with 100 edits each.
//
// After the runs the goal lines are printed: how much longer a ten times larger document takes
// to open, the heap memory one undo snapshot of a 10,000-item document takes, how many times
// more a guess costs against the strong format than against the classic one, and the merge's
// time beside an open's.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench_items.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"
#include "core/strong_format.h"
#include "lifecycle/document_session.h"
#include "lifecycle/merge_rules.h"
#include "lifecycle/search_rules.h"
#include "support/allocation_hook.h"
#include "support/fake_services.h"

namespace {

// Every byte requested from operator new since the program started.
std::atomic<std::size_t> gAllocatedBytes{0};

using kvl::TPassItem;
using kvl::TPassList;
using kvl::bench::RandomItem;
using kvl::test::MemoryFileSystem;
using kvl::test::SeededRandom;

const std::string kFile = "bench.kvl";
constexpr double kOpenRatioGoal = 15.0;
constexpr std::size_t kSnapshotGoalBytes = 200 * 1000;
constexpr double kGuessCostGoal = 1e6;

// The documents are built once per size and shared by every benchmark.
struct Document {
  TPassList list;
  std::vector<std::uint8_t> file;
};

const Document& DocumentOf(int items, kvl::DocumentFormat format = kvl::DocumentFormat::kClassic) {
  static std::map<std::pair<int, kvl::DocumentFormat>, std::unique_ptr<Document>> documents;
  std::unique_ptr<Document>& doc = documents[{items, format}];
  if (!doc) {
    doc = std::make_unique<Document>();
    doc->list.Format = format;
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

void TimeOpen(benchmark::State& state, kvl::DocumentFormat format) {
  const Document& doc = DocumentOf(static_cast<int>(state.range(0)), format);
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

void BM_Open(benchmark::State& state) {
  TimeOpen(state, kvl::DocumentFormat::kClassic);
}

void BM_OpenStrong(benchmark::State& state) {
  TimeOpen(state, kvl::DocumentFormat::kStrong);
}

// One guess of an attacker holding a classic file with password checking: the check words of a
// candidate compared with the stored ones (word B only when word A matches, 1 time in 65,536).
void BM_GuessClassic(benchmark::State& state) {
  std::string candidate = "aaaaaaaa";
  const std::uint16_t stored = kvl::CheckWordA("Tr0ub4dor&3");
  std::size_t hits = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < candidate.size() && ++candidate[i] > 'z'; ++i) candidate[i] = 'a';
    if (kvl::CheckWordA(candidate) == stored) hits += kvl::CheckWordB(candidate) != 0;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
}

// One guess against a strong file: the key derivation at the default costs, whose password check
// is then compared (the compare is free beside it).
void BM_GuessStrong(benchmark::State& state) {
  const std::vector<std::uint8_t> salt(kvl::kStrongSaltSize, 7);
  std::string candidate = "aaaaaaaa";
  std::vector<std::uint8_t> out(48);
  for (auto _ : state) {
    ++candidate[0];
    const std::span<const std::uint8_t> password(
        reinterpret_cast<const std::uint8_t*>(candidate.data()), candidate.size());
    if (kvl::crypto::Argon2(kvl::crypto::Argon2Type::kId, kvl::kDefaultStrongCosts, password, salt,
                            {}, {}, out) != kvl::crypto::Argon2Result::kOk) {
      state.SkipWithError("derivation failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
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

// A replica of the document as another program holds it: read from the file, then edits of
// password and date on count random items.
std::unique_ptr<TPassList> Replica(const Document& doc, std::uint32_t seed, int count) {
  MemoryFileSystem fs;
  fs.files[kFile] = doc.file;
  auto list = std::make_unique<TPassList>();
  list->MasterPassword = doc.list.MasterPassword;
  if (list->OpenFile(kFile, fs) != kvl::kOpenOk) std::abort();
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    const int at = 1 + static_cast<int>(rng() % static_cast<std::uint32_t>(list->ItemCount()));
    TPassItem item = *list->GetItem(at);
    item.Password = kvl::bench::RandomText(rng, 8, 24);
    item.Modified = kvl::EncodeDate(2025, 6, 1) + 0.5;
    list->EditItem(at, std::move(item));
  }
  return list;
}

// The three-way merge of two replicas with 100 edits each, against the document both read.
void BM_Merge(benchmark::State& state) {
  const Document& doc = DocumentOf(static_cast<int>(state.range(0)));
  const std::unique_ptr<TPassList> base = Replica(doc, 0, 0);
  const std::unique_ptr<TPassList> ours = Replica(doc, 8, 100);
  const std::unique_ptr<TPassList> theirs = Replica(doc, 9, 100);
  TPassList merged;
  for (auto _ : state) {
    state.PauseTiming();
    merged.Assign(*ours);
    state.ResumeTiming();
    const kvl::MergeSummary summary = kvl::MergeChanges(*base, merged, *theirs, "theirs.kvl");
    if (summary.changed == 0) state.SkipWithError("nothing merged");
  }
}

BENCHMARK(BM_Open)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStrong)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuessClassic)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_GuessStrong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddItem)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoSnapshot)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Merge)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The session of the main window on the document of the given size, opened as the window opens
// it. The window's side only gives the password; the rest of its work (the tree) is not the
// session's.
class BenchUi final : public kvl::SessionUi {
 public:
  explicit BenchUi(std::string password) : password_(std::move(password)) {}
  kvl::SaveAnswer AskSaveChanges(const std::string&) override { return kvl::SaveAnswer::kNo; }
  std::optional<kvl::SaveChoice> ChooseSaveFile(const std::string&, kvl::DocumentFormat) override {
    return std::nullopt;
  }
  void ShowSaveFailed(const std::string&) override {}
  std::optional<std::string> AskPassword(const std::string&, const std::string&) override {
    return password_;
  }
  void ShowOpenFailed(const std::string&, int) override { failed = true; }
  void ShowOutOfDate(const std::vector<std::string>&) override {}
  void DocumentReplaced() override {}
  // The benchmark's file has no other writer and no conflict copies.
  void ShowMerged(const std::string&) override {}
  void ShowLockTimeout(const std::string&) override {}
  bool AskSaveRemoved(const std::string&) override { return false; }
  bool AskMergeCopies(const std::string&, int) override { return false; }
  bool AskRemoveCopies(int) override { return false; }
  bool AskOpenDowngraded(const std::string&) override { return false; }
  kvl::SaveAnswer AskSaveDowngraded(const std::string&) override {
    return kvl::SaveAnswer::kCancel;
  }
  bool AskSaveStrong(const kvl::RefusedText&) override { return false; }
  void ShowTextRefused(const kvl::RefusedText&) override {}

  bool failed = false;

 private:
  std::string password_;
};

class Session {
 public:
  explicit Session(int items)
      : doc_(DocumentOf(items)),
        ui_(doc_.list.MasterPassword),
        session_(settings_, ui_, fs_, random_) {
    fs_.files[kFile] = doc_.file;
  }

  // False when the document did not open.
  bool Open() {
    session_.OpenDocument(kFile, kvl::EncodeDate(2025, 6, 1));
    return !ui_.failed && !session_.NoDocument();
  }

  kvl::DocumentSession& operator*() { return session_; }
  kvl::DocumentSession* operator->() { return &session_; }

  // Takes the last change back and forgets it, so that every round starts from the opened
  // document with empty undo and redo stacks.
  void Forget() {
    session_.Undo();
    session_.RedoStack().Clear();
  }

 private:
  const Document& doc_;
  kvl::Settings settings_;
  BenchUi ui_;
  MemoryFileSystem fs_;
  SeededRandom random_{4};
  kvl::DocumentSession session_;
};

TPassItem NewItem(std::mt19937& rng) {
  TPassItem item = RandomItem(rng);
  item.Modified = kvl::EncodeDate(2025, 6, 1);
  return item;
}

void BM_SessionOpen(benchmark::State& state) {
  Session session(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!session.Open()) state.SkipWithError("open failed");
  }
}

// A change as the window makes one: the undo snapshot first, then the document's own step, here
// at the middle of the list. Every round takes it back untimed.
template <typename Change>
void TimeChange(benchmark::State& state, Change change) {
  Session session(static_cast<int>(state.range(0)));
  if (!session.Open()) state.SkipWithError("open failed");
  std::mt19937 rng(5);
  const int middle = session->Document().ItemCount() / 2;
  for (auto _ : state) {
    state.PauseTiming();
    TPassItem item = NewItem(rng);
    state.ResumeTiming();
    session->BeginChange();
    benchmark::DoNotOptimize(change(session->Document(), middle, std::move(item)));
    state.PauseTiming();
    session.Forget();
    state.ResumeTiming();
  }
}

void BM_SessionInsert(benchmark::State& state) {
  TimeChange(state,
             [](TPassList& doc, int, TPassItem item) { return doc.AddItem(std::move(item)); });
}

void BM_SessionEdit(benchmark::State& state) {
  TimeChange(state, [](TPassList& doc, int middle, TPassItem item) {
    return doc.EditItem(middle, std::move(item));
  });
}

void BM_SessionDelete(benchmark::State& state) {
  TimeChange(state, [](TPassList& doc, int middle, TPassItem) { return doc.DelItem(middle); });
}

// Undo, or redo after an undo, of one inserted item. Every round ends with both stacks empty.
void TimeStep(benchmark::State& state, bool redo) {
  Session session(static_cast<int>(state.range(0)));
  if (!session.Open()) state.SkipWithError("open failed");
  std::mt19937 rng(7);
  for (auto _ : state) {
    state.PauseTiming();
    session->BeginChange();
    session->Document().AddItem(NewItem(rng));
    if (redo) session->Undo();
    state.ResumeTiming();
    if (!(redo ? session->Redo() : session->Undo())) state.SkipWithError("no step to take");
    state.PauseTiming();
    if (redo) session->Undo();
    session->RedoStack().Clear();
    state.ResumeTiming();
  }
}

void BM_SessionUndo(benchmark::State& state) {
  TimeStep(state, false);
}

void BM_SessionRedo(benchmark::State& state) {
  TimeStep(state, true);
}

// The slowest search: no item holds the text, so every field of every item is read.
void BM_SessionSearchNothing(benchmark::State& state) {
  Session session(static_cast<int>(state.range(0)));
  if (!session.Open()) state.SkipWithError("open failed");
  const TPassList& doc = session->Document();
  const std::string absent = "~no item holds this~";  // no item holds a tilde
  for (auto _ : state) {
    benchmark::DoNotOptimize(kvl::FindItem(doc, absent, 1, doc.ItemCount()));
  }
}

BENCHMARK(BM_SessionOpen)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionInsert)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionEdit)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionDelete)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionUndo)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionRedo)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionSearchNothing)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Passes everything on to the console and keeps the figures the goal lines need: the median when
// the runs are repeated, else the single run.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  double open10k = 0;
  double open100k = 0;
  double snapshot10kBytes = -1;
  double openStrong10k = 0;
  double guessClassic = 0;  // seconds per guess
  double guessStrong = 0;
  double merge10k = 0;  // milliseconds

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const std::string name = run.run_name.str();
      if (median) medians_.insert(name);
      if (!median && (run.run_type != Run::RT_Iteration || medians_.count(name))) continue;
      if (name == "BM_Open/10000") open10k = run.GetAdjustedRealTime();
      if (name == "BM_Open/100000") open100k = run.GetAdjustedRealTime();
      if (name == "BM_OpenStrong/10000") openStrong10k = run.GetAdjustedRealTime();
      if (name == "BM_Merge/10000") merge10k = run.GetAdjustedRealTime() * 1e-3;
      // CPU time: one core of the attacker's, whatever else this machine runs meanwhile.
      if (name == "BM_GuessClassic") guessClassic = run.GetAdjustedCPUTime() * 1e-9;
      if (name == "BM_GuessStrong") guessStrong = run.GetAdjustedCPUTime() * 1e-3;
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
  if (reporter.guessClassic > 0 && reporter.guessStrong > 0) {
    std::printf(
        "guesses per second on one core: classic %.0f, strong %.2f; a strong guess costs "
        "%.3g times more (goal: at least %.0g)\n",
        1 / reporter.guessClassic, 1 / reporter.guessStrong,
        reporter.guessStrong / reporter.guessClassic, kGuessCostGoal);
  } else {
    std::printf("guesses per second = not measured (run BM_GuessClassic and BM_GuessStrong)\n");
  }
  if (reporter.open10k > 0 && reporter.openStrong10k > 0) {
    std::printf("open of 10,000 items: classic %.1f ms, strong %.1f ms\n", reporter.open10k,
                reporter.openStrong10k);
  } else {
    std::printf(
        "open of 10,000 items = not measured (run BM_Open/10000 and BM_OpenStrong/10000)\n");
  }
  if (reporter.open10k > 0 && reporter.merge10k > 0) {
    std::printf(
        "merge of two 10,000-item replicas with 100 edits each: %.2f ms (goal: well under an open "
        "of 10,000 items, %.1f ms)\n",
        reporter.merge10k, reporter.open10k);
  } else {
    std::printf("merge = not measured (run BM_Open/10000 and BM_Merge/10000)\n");
  }
  return 0;
}

// Counts the bytes of every allocation, so that a benchmark can report the heap memory an
// operation took.
void kvl::test::OnAllocation(std::size_t size) {
  gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
}
