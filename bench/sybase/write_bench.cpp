// Inserting N rows of an int, a 40-byte text and a datetime in one transaction: through the core's
// inserter and the Sybase library (on the stand-in's embedded server), beside a prepared
// sqlite3_step insert loop and SOCI's bulk insert on the same SQLite engine. After the runs, the
// ratios to the sqlite3_step loop are printed, with the stand-in's own share: the same INSERT
// statements sent straight to it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "core_writes.h"
#include "ctlib_test.h"
#include "sybase_bench_server.h"
#include "write_baselines.h"

namespace {

const char* const CreateWrites =
    "CREATE TABLE WRITES (ID int NOT NULL, NAME varchar(40) NOT NULL, BORN datetime NOT NULL)";

long rowsHeld()
{
    ctlibtest::QueryResult count =
        ctlibtest::query(SybaseBenchServer::Server, SybaseBenchServer::Database, "SELECT COUNT(*) FROM WRITES");
    return count.ok && !count.rows.empty() ? std::stol(count.rows[0][0].value_or("-1")) : -1;
}

void BM_CoreAndSybaseInserter(benchmark::State& state)
{
    SybaseBenchServer server;
    server.run(CreateWrites);
    writebench::insertThroughCore(state, server.connection(), server.database().table("WRITES"),
                                  [&server] { server.run("TRUNCATE TABLE WRITES"); }, true);
    if (rowsHeld() != state.range(0))
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The stand-in's own share, without the library or the core: the statements the library sends,
// each row's values as literals, one language command each.
void BM_CtlibLiteralInserts(benchmark::State& state)
{
    SybaseBenchServer server;
    server.run(CreateWrites);
    CtlibSession session;
    if (!session.ok()) {
        state.SkipWithError("cannot log in");
        return;
    }
    const long rows = state.range(0);
    char sql[256];
    for (auto _ : state) {
        state.PauseTiming();
        session.run("TRUNCATE TABLE WRITES");
        state.ResumeTiming();
        bool ok = session.run("BEGIN TRANSACTION");
        for (long i = 1; ok && i <= rows; ++i) {
            std::tm b = writebench::rowBorn(i);
            std::snprintf(sql, sizeof sql,
                          "INSERT WRITES (ID, NAME, BORN) VALUES (%ld, '%s', '%04d/%02d/%02d %02d:%02d:%02d:000')", i,
                          writebench::rowName(i).c_str(), b.tm_year + 1900, b.tm_mon + 1, b.tm_mday, b.tm_hour,
                          b.tm_min, b.tm_sec);
            ok = session.run(sql);
        }
        if (!ok || !session.run("COMMIT TRANSACTION")) {
            state.SkipWithError("insert failed");
            break;
        }
    }
    if (rowsHeld() != rows)
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

int main(int argc, char** argv)
{
    return writebench::runWriteBenchmarks(
        argc, argv,
        {"sybase", "BM_CoreAndSybaseInserter", BM_CoreAndSybaseInserter,
         {{"BM_CtlibLiteralInserts", BM_CtlibLiteralInserts, "the stand-in alone, literals"}}});
}
