// Runs the benchmarks of the portable rules that Korvale runs on untrusted input (passwords of
// any length, the downloaded update list), then prints each goal line: figures depend on the
// machine, so this is a program to run by hand, not a test.
//
//   build/native/bench/kvl_rules_bench [BENCHMARK OPTIONS]
#include "rules_bench.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kvl::bench::PrintEstimatorGoal();
  kvl::bench::PrintUpdateListGoal();
  return 0;
}
