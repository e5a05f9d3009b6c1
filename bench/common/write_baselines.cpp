// The baselines write a SQLite file of their own, without any server in between, with the journal
// settings of the embedded servers (WAL, synchronous NORMAL).
#include "write_baselines.h"

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "ratio_report.h"

namespace writebench {

namespace {

// SOCI's SQLite backend includes the SQLite API inside this namespace.
using namespace sqlite_api;

// A fresh SQLite file with the empty table WRITES, removed with the object.
class BaselineFile {
public:
    // Leaves an empty table and no open connection behind; each user of the file opens its own.
    BaselineFile()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ssjsdb-write-bench-XXXXXX";
        // mkdtemp fills in the XXXXXX in place, so it gets a writable copy ending in a null.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error("no temporary directory");
        dir_ = buffer.data();
        path_ = dir_ + "/writes.db";
        sqlite3* db = open();
        char* error = nullptr;
        if (sqlite3_exec(db, "CREATE TABLE WRITES (ID INTEGER NOT NULL, NAME TEXT NOT NULL, BORN TEXT NOT NULL)",
                         nullptr, nullptr, &error) != SQLITE_OK) {
            // The error text belongs to the caller and is freed next, so it is copied first for
            // the exception.
            std::string message = error ? error : "create failed";
            sqlite3_free(error);
            sqlite3_close(db);
            throw std::runtime_error(message);
        }
        sqlite3_close(db);
    }
    // Removing the directory also takes any WAL side files that SQLite put beside the database.
    // Connections should be closed by then: sqlite3StepInsert closes its handle itself, and in
    // sociBulkInsert the session is declared after the file and so is destroyed before it. The
    // error_code overload reports a failure without throwing from the destructor.
    ~BaselineFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Two copies would share one directory, and the first to be destroyed would delete it under
    // the other.
    BaselineFile(const BaselineFile&) = delete;
    BaselineFile& operator=(const BaselineFile&) = delete;

    const std::string& path() const { return path_; }

    // Returns a new connection that the caller must close.
    sqlite3* open() const
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path_);
        // WAL mode is stored in the file, but the synchronous setting belongs to the connection,
        // so it has to be set at each opening.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        return db;
    }

    // Counts over a connection of its own, so it sees only committed rows. A failed query gives
    // -1, which matches no row count.
    long rows() const
    {
        sqlite3* db = open();
        sqlite3_stmt* stmt = nullptr;
        long count = -1;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM WRITES", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return count;
    }

private:
    std::string dir_;
    std::string path_;
};

// The date text a plain SQLite table keeps ("YYYY-MM-DD HH:MM:SS").
void dateText(const std::tm& t, char (&out)[64])
{
    // `out` is a reference to the array, so sizeof is its 64 bytes and not a pointer's size. Row 1
    // becomes "1951-02-02 12:34:56".
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
}

// Empties the table with the clock stopped, then times one transaction: a single prepare, a bind
// and step per row, and the commit.
void sqlite3StepInsert(benchmark::State& state)
{
    BaselineFile file;
    sqlite3* db = file.open();
    const long rows = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM WRITES", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO WRITES (ID, NAME, BORN) VALUES (?1, ?2, ?3)", -1, &stmt, nullptr);
        for (long i = 1; i <= rows; ++i) {
            std::string name = rowName(i);
            char born[64];
            dateText(rowBorn(i), born);
            sqlite3_bind_int64(stmt, 1, i);
            // SQLITE_STATIC means that SQLite keeps the pointer without copying, so `name` and
            // `born` must stay unchanged until the step is done. Both live for the whole loop
            // body, and the next row binds its own values before it steps.
            sqlite3_bind_text(stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, born, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            // A statement that has been stepped must be reset before it accepts new bindings.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    // Each iteration starts from an empty table, so the file should hold one iteration's rows, not
    // the sum of all iterations.
    if (file.rows() != rows)
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * rows);
}

// Inserts the rows in vectors of up to 1000 within one transaction per iteration. Filling the
// vectors is timed too, just as the other baseline generates its rows inside the timed part.
void sociBulkInsert(benchmark::State& state)
{
    BaselineFile file;
    soci::session sql(*soci::factory_sqlite3(), "db=" + file.path());
    // SOCI opens its own connection, so the settings made in BaselineFile::open are repeated here
    // to keep both baselines alike.
    sql << "PRAGMA journal_mode=WAL";
    sql << "PRAGMA synchronous=NORMAL";
    const long rows = state.range(0);
    const long batch = 1000;
    std::vector<int> ids;
    std::vector<std::string> names;
    std::vector<std::tm> borns;
    for (auto _ : state) {
        state.PauseTiming();
        sql << "DELETE FROM WRITES";
        state.ResumeTiming();
        // Rolls back on destruction unless commit was reached, for example when an insert throws.
        soci::transaction transaction(sql);
        for (long first = 1; first <= rows; first += batch) {
            ids.clear();
            names.clear();
            borns.clear();
            // The second condition shortens the last batch: with 2500 rows, the one starting at
            // 2001 ends at 2500.
            for (long i = first; i < first + batch && i <= rows; ++i) {
                ids.push_back(static_cast<int>(i));
                names.push_back(rowName(i));
                borns.push_back(rowBorn(i));
            }
            // The vectors' common length sets how many rows are inserted, so all three must be
            // filled in step.
            sql << "INSERT INTO WRITES (ID, NAME, BORN) VALUES (:id, :name, :born)", soci::use(ids), soci::use(names),
                soci::use(borns);
        }
        transaction.commit();
    }
    if (file.rows() != rows)
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

// "name " and 35 zero-padded digits make exactly 40 characters, and the buffer has one more for
// the null. Callers may rely on that length when they copy 40 bytes.
std::string rowName(long i)
{
    char name[41];
    std::snprintf(name, sizeof name, "name %035ld", i);
    return name;
}

// Follows the same date pattern as readbench::fillReadsSql. Row 1 gives tm_year 51, tm_mon 1 and
// tm_mday 2, which is 1951-02-02; years run from 1950 to 2019, and days stop at 28 so that they
// fit every month.
std::tm rowBorn(long i)
{
    std::tm t{};
    t.tm_year = static_cast<int>(1950 + i % 70 - 1900);
    t.tm_mon = static_cast<int>(i % 12);
    t.tm_mday = static_cast<int>(1 + i % 28);
    t.tm_hour = 12;
    t.tm_min = 34;
    t.tm_sec = 56;
    return t;
}

int runWriteBenchmarks(int argc, char** argv, const WriteBenchmarks& benchmarks)
{
    // The row count is both the argument that the benchmarks read with state.range(0) and the
    // number after the slash by which the reporter groups times.
    for (long rows : {10000L, 100000L}) {
        benchmark::RegisterBenchmark("BM_Sqlite3StepInsert", sqlite3StepInsert)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SociBulkInsert", sociBulkInsert)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(benchmarks.coreName, benchmarks.core)->Arg(rows)->Unit(benchmark::kMillisecond);
        for (const benchreport::LabelledBenchmark& more : benchmarks.more)
            benchmark::RegisterBenchmark(more.name, more.run)->Arg(rows)->Unit(benchmark::kMillisecond);
    }
    const std::string library = std::string("core+") + benchmarks.library;
    std::vector<benchreport::Ratio> ratios = {{library, benchmarks.coreName, "BM_Sqlite3StepInsert"},
                                              {"SOCI bulk", "BM_SociBulkInsert", "BM_Sqlite3StepInsert"}};
    for (const benchreport::LabelledBenchmark& more : benchmarks.more)
        ratios.push_back({more.label, more.name, "BM_Sqlite3StepInsert"});
    ratios.push_back({library + " / SOCI", benchmarks.coreName, "BM_SociBulkInsert"});
    // The shares come from the caller and name benchmarks by their registered names; with none
    // given, the reporter prints only the ratios.
    benchreport::RatioReporter reporter("ratio of real time to the prepared sqlite3_step insert loop", ratios,
                                        "share of the " + library + " time", benchmarks.shares);
    return benchreport::runReported(argc, argv, reporter);
}

}  // namespace writebench
