// The rules' benchmark program (kvl_rules_bench): each file's benchmarks, then its goal line.
#pragma once

namespace kvl::bench {

// The slowest 255-byte password's rating time against its goal.
void PrintEstimatorGoal();
// The analysis time of the 1 MiB update list built to be slow against its goal.
void PrintUpdateListGoal();

}  // namespace kvl::bench
