// Speed of the update check's analysis of the list it downloads, on the window thread: a list of
// the largest size accepted, built to be slow for a reader that scans every section for each
// lookup (tests/update/slow_list.h), and an ordinary list of ten entries. The goal line asks for
// the slow list under 100 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "rules_bench.h"
#include "update/english_texts.h"
#include "update/slow_list.h"
#include "update/update_list.h"

namespace {

using kvl::update::AnalyseList;
using kvl::update::EnglishTexts;

constexpr double kGoalMilliseconds = 100;

std::string OrdinaryList() {
  std::string list = "[General]\nTotal=10\n";
  for (int i = 1; i <= 10; ++i) list += std::to_string(i) + "=Soft" + std::to_string(i) + "\n";
  for (int i = 1; i <= 10; ++i) {
    list += "[Soft" + std::to_string(i) + "]\nName=Soft " + std::to_string(i) +
            "\nVersion=3.1\nDate=20040101\nSize=1.2 MB\nShowUrl=http://h/s.htm\n"
            "DownUrl=http://h/s.zip\nDescNum=3\nDesc1=Faster.\nDesc2=Safer.\nDesc3=Smaller.\n";
  }
  return list;
}

void BM_AnalyseList(benchmark::State& state) {
  const std::string list = state.range(0) == 0 ? kvl::update::SlowList() : OrdinaryList();
  state.SetLabel(state.range(0) == 0 ? "1 MiB built to be slow" : "ten entries");
  const auto texts = EnglishTexts();
  for (auto _ : state) benchmark::DoNotOptimize(AnalyseList(list, texts).Lines.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_AnalyseList)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace kvl::bench {

// The slow list's processor time (the machine may be shared), measured again here so that the
// goal line stands on its own.
void PrintUpdateListGoal() {
  const std::string list = kvl::update::SlowList();
  const auto texts = EnglishTexts();
  constexpr int kRounds = 10;
  const std::clock_t start = std::clock();
  for (int i = 0; i < kRounds; ++i) AnalyseList(list, texts);
  const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / kRounds;
  std::printf("goal: %zu-byte list built to be slow analysed in %.1f ms, goal under %.0f ms: %s\n",
              list.size(), ms, kGoalMilliseconds, ms < kGoalMilliseconds ? "met" : "NOT MET");
}

}  // namespace kvl::bench
