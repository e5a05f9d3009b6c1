// What the write benchmarks of both access libraries share: the rows they insert, the two
// baselines on a plain SQLite table of the same shape (a prepared sqlite3_step insert loop and
// SOCI's bulk insert of vectors), each in one transaction, and the ratio report.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "ratio_report.h"

namespace writebench {

// One library's write benchmark: inserts state.range(0) rows (rowName and rowBorn of 1 to n) in one
// transaction each iteration, into a table it empties beforehand with the timing paused.
struct WriteBenchmarks {
    // The library's short name in the ratio heading ("oracle", "sybase").
    const char* library;
    const char* coreName;
    void (*core)(benchmark::State&);
    // Other ways of writing the rows (such as the stand-in's own calls), each beside the loop.
    std::vector<benchreport::LabelledBenchmark> more{};
    // What share of the library's time each layer takes, from those other ways.
    std::vector<benchreport::Share> shares{};
};

// Registers, for 10^4 and 10^5 rows, the baselines and the library's benchmark, runs those the
// command line selects and prints the ratios of their real times to the sqlite3_step loop.
// Returns the program's exit code.
int runWriteBenchmarks(int argc, char** argv, const WriteBenchmarks& benchmarks);

// The values of row i: its 40-byte name and its date of birth (a time of day included).
std::string rowName(long i);
std::tm rowBorn(long i);

}  // namespace writebench
