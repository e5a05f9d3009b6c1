// The baselines read the server's SQLite file directly, without any server in between.
#include "read_baselines.h"

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sys/resource.h>

#include <ctime>
#include <vector>

namespace readbench {

namespace {

// SOCI's SQLite backend includes the SQLite API inside this namespace.
using namespace sqlite_api;

// The date text of the server's storage into calendar fields, as a reader of the raw table must.
void parseStoredDate(const unsigned char* t, std::tm& out)
{
    // Reads two digits at a fixed offset without checking them, so the text must have the full
    // "YYYY-MM-DD HH:MM:SS" layout. For "1951-02-02 12:34:56", two(0) is 19 and two(2) is 51,
    // which gives tm_year 51; two(5) is 2, which gives tm_mon 1.
    auto two = [&](int at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
    out.tm_year = two(0) * 100 + two(2) - 1900;
    out.tm_mon = two(5) - 1;
    out.tm_mday = two(8);
    out.tm_hour = two(11);
    out.tm_min = two(14);
    out.tm_sec = two(17);
}

// Each iteration times a whole query: prepare, every step and finalize. The name is copied and the
// date parsed for each row, so that the baseline also delivers usable values and not just pointers
// into SQLite's memory.
void sqlite3Step(benchmark::State& state, const std::string& file)
{
    sqlite3* db = nullptr;
    // SQLite usually hands back a handle even when opening fails, so it is closed on that path
    // too.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the table's file");
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, NAME, BORN FROM READS", -1, &stmt, nullptr);
        long rows = 0, sum = 0;
        std::string name;
        std::tm born{};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            int id = sqlite3_column_int(stmt, 0);
            // SQLite's text pointer lasts only until the next step, hence the copy; reusing one
            // string avoids a fresh allocation per row.
            name.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), sqlite3_column_bytes(stmt, 1));
            parseStoredDate(sqlite3_column_text(stmt, 2), born);
            // The sum takes something from each column and is passed to DoNotOptimize, so the
            // compiler cannot drop the reads.
            sum += id + static_cast<long>(name.size()) + born.tm_sec;
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != state.range(0))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reads the table in batches of up to 1000 rows into vectors, whose size tells SOCI how many rows
// to fetch at once.
void sociBulkFetch(benchmark::State& state, const std::string& file)
{
    soci::session sql(*soci::factory_sqlite3(), "db=" + file);
    const size_t batch = 1000;
    for (auto _ : state) {
        std::vector<int> ids(batch);
        std::vector<std::string> names(batch);
        std::vector<std::tm> born(batch);
        soci::statement st = (sql.prepare << "SELECT ID, NAME, BORN FROM READS", soci::into(ids), soci::into(names),
                              soci::into(born));
        // Without an argument, execute only starts the query; the first rows arrive with the first
        // fetch.
        st.execute();
        long rows = 0, sum = 0;
        while (st.fetch()) {
            // SOCI shrinks the vectors to the number of rows it got, so ids.size() is the real
            // count even for a short last batch.
            for (size_t i = 0; i < ids.size(); ++i)
                sum += ids[i] + static_cast<long>(names[i].size()) + born[i].tm_sec;
            rows += static_cast<long>(ids.size());
            // Back to full size, or the next fetch would ask for no more rows than the last one
            // returned.
            ids.resize(batch);
            names.resize(batch);
            born.resize(batch);
        }
        if (rows != state.range(0))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The recursive query counts i from 1 up to `rows`; it yields 1 before testing the limit, so
// `rows` must be at least 1. A name is "name " plus 35 padded digits, 40 characters in all. Row 1
// is dated 1951-02-02, and days stop at 28 so that each date exists in its month. storedTime
// becomes part of a quoted printf format, so it must hold no quote or percent sign.
std::string fillReadsSql(long rows, const std::string& storedTime)
{
    return "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(rows) +
           ") INSERT INTO READS SELECT i, printf('name %035d', i), "
           "printf('%04d-%02d-%02d " +
           storedTime + "', 1950 + i % 70, 1 + i % 12, 1 + i % 28) FROM c";
}

long maxResidentKilobytes()
{
    // The peak covers the whole process and never falls, so a benchmark's figure includes what
    // earlier ones used. Linux gives ru_maxrss in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int runReadBenchmarks(int argc, char** argv, const ReadBenchmarks& benchmarks)
{
    // The lambdas below capture this copy by value, so they do not depend on the caller's struct.
    const auto tableFile = benchmarks.tableFile;
    for (long rows : {1000L, 10000L, 100000L, 1000000L}) {
        benchmark::RegisterBenchmark("BM_Sqlite3Step",
                                     [tableFile](benchmark::State& state) {
                                         // The argument is evaluated before sqlite3Step starts, so
                                         // making and filling the server stays outside the timed
                                         // loop.
                                         sqlite3Step(state, tableFile(state.range(0)));
                                     })
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SociBulkFetch",
                                     [tableFile](benchmark::State& state) {
                                         sociBulkFetch(state, tableFile(state.range(0)));
                                     })
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(benchmarks.standInName, benchmarks.standIn)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(benchmarks.coreName, benchmarks.core)->Arg(rows)->Unit(benchmark::kMillisecond);
        for (const benchreport::LabelledBenchmark& more : benchmarks.more)
            benchmark::RegisterBenchmark(more.name, more.run)->Arg(rows)->Unit(benchmark::kMillisecond);
    }
    const std::string library = std::string("core+") + benchmarks.library;
    // The reporter finds times by these names, so they must match the ones registered above.
    std::vector<benchreport::Ratio> ratios = {{library, benchmarks.coreName, "BM_Sqlite3Step"},
                                              {"SOCI bulk", "BM_SociBulkFetch", "BM_Sqlite3Step"},
                                              {"the stand-in alone", benchmarks.standInName, "BM_Sqlite3Step"}};
    for (const benchreport::LabelledBenchmark& more : benchmarks.more)
        ratios.push_back({more.label, more.name, "BM_Sqlite3Step"});
    // The one ratio here that is measured against SOCI instead of sqlite3_step.
    ratios.push_back({library + " / SOCI", benchmarks.coreName, "BM_SociBulkFetch"});
    benchreport::RatioReporter reporter("ratio of real time to sqlite3_step", ratios);
    return benchreport::runReported(argc, argv, reporter);
}

}  // namespace readbench
