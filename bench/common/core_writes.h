// The core's side of the write benchmarks: the rows of write_baselines.h inserted through a table's
// inserter, the same on every access library.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include "JXDBConnection.h"
#include "JXDBTable.h"

namespace writebench {

// Each iteration inserts rows 1 to state.range(0) (an ID, a NAME and a BORN date-time) into `table`
// through its inserter, in one transaction on `connection`; `empty` runs before it with the timing
// paused. `clearEachRow`: the library keeps a run's values with the inserter, so each row starts
// afresh. A row that fails ends the benchmark with its status.
void insertThroughCore(benchmark::State& state, const JXDBConnection& connection, const JXDBTable& table,
                       const std::function<void()>& empty, bool clearEachRow);

}  // namespace writebench
