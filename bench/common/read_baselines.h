// What the read benchmarks of both access libraries share: the two baselines on the raw SQLite
// table (sqlite3_step and SOCI's SQLite bulk fetch), the rows that fill the table, the peak
// memory reading and the ratio report printed after the runs.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ratio_report.h"

namespace readbench {

// The benchmarks of one library's program, run for each row count beside the two baselines.
struct ReadBenchmarks {
    // The library's short name in the ratio heading ("oracle", "sybase").
    const char* library;
    // Makes (on first use for a row count) the filled server and returns the path of the SQLite
    // file that holds its READS table; the baselines read that file directly.
    std::function<std::string(long rows)> tableFile;
    // The stand-in's own array fetch, without the library or the core.
    const char* standInName;
    void (*standIn)(benchmark::State&);
    // The rows read through the core and the library.
    const char* coreName;
    void (*core)(benchmark::State&);
    // Other ways of reading the rows through the library (such as a cursor).
    std::vector<benchreport::LabelledBenchmark> more{};
};

// Registers, for 10^3..10^6 rows, the baselines, the stand-in's and the library's benchmarks (in
// that order, so one filled server serves each row count), runs those the command line selects and
// prints the ratios of their real times to sqlite3_step. Returns the program's exit code.
int runReadBenchmarks(int argc, char** argv, const ReadBenchmarks& benchmarks);

// The SQL that fills the server's READS table (ID, NAME, BORN) with rows 1..rows, the dates
// written as the server stores them: "YYYY-MM-DD " followed by storedTime.
std::string fillReadsSql(long rows, const std::string& storedTime);

// The peak resident memory of this process so far, in kilobytes.
long maxResidentKilobytes();

// One server at a time, kept for every benchmark of its row count: the larger ones are big.
template <class Server>
Server& serverForRows(long rows)
{
    static std::unique_ptr<Server> current;
    static long currentRows = -1;
    if (rows != currentRows) {
        current.reset();
        current = std::make_unique<Server>(rows);
        currentRows = rows;
    }
    return *current;
}

}  // namespace readbench
