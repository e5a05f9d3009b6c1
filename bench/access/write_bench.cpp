// Inserting N rows of a number, a 40-byte text and a DATE in one transaction: through the core's
// inserter and the Oracle library (on the stand-in's embedded server), beside a prepared
// sqlite3_step insert loop and SOCI's bulk insert on the same SQLite engine. After the runs, the
// ratios to the sqlite3_step loop are printed, with the stand-in's own share: the same statements
// sent straight to it, and one statement parsed once with its values bound; then the share of each
// layer in the library's time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core_writes.h"
#include "oci7_test.h"
#include "ociapr.h"
#include "oracle_bench_server.h"
#include "write_baselines.h"

namespace {

long rowsHeld(const OracleBenchServer& server)
{
    oci7test::QueryResult count = oci7test::query(server.directory(), OracleBenchServer::User,
                                                  "SELECT COUNT(*) FROM WRITES");
    return count.rc == 0 && !count.rows.empty() ? std::stol(count.rows[0][0].value_or("-1")) : -1;
}

void BM_CoreAndOracleInserter(benchmark::State& state)
{
    OracleBenchServer server;
    server.run("CREATE TABLE WRITES (ID NUMBER(10) NOT NULL, NAME VARCHAR2(40) NOT NULL, BORN DATE NOT NULL)");
    writebench::insertThroughCore(state, server.connection(), server.database().table("WRITES"),
                                  [&server] { server.run("TRUNCATE TABLE WRITES"); }, false);
    if (rowsHeld(server) != state.range(0))
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The stand-in's own share, without the library or the core: the statements the library sends,
// with the calls it makes for each (ocan, a deferred oparse of the row's values as literals,
// oexec), and the floor of one statement parsed once with the values bound.
class DirectSession {
public:
    DirectSession()
    {
        ok_ = olog(&lda_, hda_, reinterpret_cast<const text*>(OracleBenchServer::User), -1,
                   reinterpret_cast<const text*>(OracleBenchServer::Password), -1, nullptr, -1, 0) == 0 &&
              oopen(&cda_, &lda_, nullptr, -1, -1, nullptr, -1) == 0;
    }
    ~DirectSession()
    {
        oclose(&cda_);
        ologof(&lda_);
    }
    bool ok() const { return ok_; }
    cda_def* cda() { return &cda_; }
    cda_def* lda() { return &lda_; }
    bool run(const char* sql)
    {
        return oparse(&cda_, reinterpret_cast<const text*>(sql), -1, 0, 2) == 0 && oexec(&cda_) == 0;
    }

private:
    cda_def lda_{};
    cda_def cda_{};
    unsigned char hda_[OCI7_HDA_SIZE] = {};
    bool ok_ = false;
};

template <class Insert>
void directInserts(benchmark::State& state, Insert insert)
{
    OracleBenchServer server;
    server.run("CREATE TABLE WRITES (ID NUMBER(10) NOT NULL, NAME VARCHAR2(40) NOT NULL, BORN DATE NOT NULL)");
    DirectSession session;
    if (!session.ok()) {
        state.SkipWithError("cannot log on");
        return;
    }
    const long rows = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        session.run("TRUNCATE TABLE WRITES");
        state.ResumeTiming();
        if (!insert(session, rows)) {
            state.SkipWithError("insert failed");
            break;
        }
        ocom(session.lda());
    }
    if (rowsHeld(server) != rows)
        state.SkipWithError("wrong row count");
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Oci7LiteralInserts(benchmark::State& state)
{
    directInserts(state, [](DirectSession& session, long rows) {
        char sql[256];
        for (long i = 1; i <= rows; ++i) {
            std::tm b = writebench::rowBorn(i);
            std::snprintf(sql, sizeof sql,
                          "INSERT INTO WRITES (ID, NAME, BORN) VALUES (%ld, '%s', TO_DATE('%04d/%02d/%02d "
                          "%02d:%02d:%02d','YYYY/MM/DD HH24:MI:SS'))",
                          i, writebench::rowName(i).c_str(), b.tm_year + 1900, b.tm_mon + 1, b.tm_mday, b.tm_hour,
                          b.tm_min, b.tm_sec);
            ocan(session.cda());
            if (oparse(session.cda(), reinterpret_cast<const text*>(sql), -1, 1, 2) != 0 || oexec(session.cda()) != 0)
                return false;
        }
        return true;
    });
}

void BM_Oci7BoundInserts(benchmark::State& state)
{
    directInserts(state, [](DirectSession& session, long rows) {
        cda_def* cda = session.cda();
        int32_t id = 0;
        char name[41];
        unsigned char born[7];
        if (oparse(cda, reinterpret_cast<const text*>("INSERT INTO WRITES (ID, NAME, BORN) VALUES (:1, :2, :3)"), -1, 1,
                   2) != 0 ||
            obndrn(cda, 1, reinterpret_cast<ub1*>(&id), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1) != 0 ||
            obndrn(cda, 2, reinterpret_cast<ub1*>(name), 40, SQLT_CHR, -1, nullptr, nullptr, -1, -1) != 0 ||
            obndrn(cda, 3, born, 7, SQLT_DAT, -1, nullptr, nullptr, -1, -1) != 0)
            return false;
        for (long i = 1; i <= rows; ++i) {
            std::tm b = writebench::rowBorn(i);
            id = static_cast<int32_t>(i);
            std::memcpy(name, writebench::rowName(i).data(), 40);
            const int year = b.tm_year + 1900;
            const unsigned char date[7] = {static_cast<unsigned char>(year / 100 + 100),
                                           static_cast<unsigned char>(year % 100 + 100),
                                           static_cast<unsigned char>(b.tm_mon + 1),
                                           static_cast<unsigned char>(b.tm_mday),
                                           static_cast<unsigned char>(b.tm_hour + 1),
                                           static_cast<unsigned char>(b.tm_min + 1),
                                           static_cast<unsigned char>(b.tm_sec + 1)};
            std::memcpy(born, date, 7);
            if (oexec(cda) != 0)
                return false;
        }
        return true;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const char* const kWhole = "BM_CoreAndOracleInserter";
    return writebench::runWriteBenchmarks(
        argc, argv,
        {"oracle",
         "BM_CoreAndOracleInserter",
         BM_CoreAndOracleInserter,
         {{"BM_Oci7LiteralInserts", BM_Oci7LiteralInserts, "the stand-in alone, literals"},
          {"BM_Oci7BoundInserts", BM_Oci7BoundInserts, "the stand-in alone, parsed once and bound"}},
         // The stand-in's calls on the library's statements, split into what one statement parsed once
         // and bound costs (SQLite's work and the calls around it) and what a statement of literals
         // adds to that (its text read, its literals bound, its parse journalled); the rest is the core
         // writing the statement and the library calling the stand-in.
         {{"the core and the library", "BM_CoreAndOracleInserter", "BM_Oci7LiteralInserts", kWhole},
          {"the stand-in's literal statements", "BM_Oci7LiteralInserts", "BM_Oci7BoundInserts", kWhole},
          {"the stand-in's bound statement", "BM_Oci7BoundInserts", "", kWhole}}});
}
