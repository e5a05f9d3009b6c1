// Reading N rows of a number, a 40-byte text and a DATE: through the core and the Oracle library
// (on the stand-in's embedded server) with the reader and with a cursor, beside sqlite3_step on the
// same SQLite table and the bulk fetch of SOCI's SQLite backend. After the runs, the ratios to
// sqlite3_step are printed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "JXDBCursor.h"
#include "JXDBOracleReaderImp.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "oci7_test.h"
#include "ociapr.h"
#include "oracle_bench_server.h"
#include "read_baselines.h"

namespace {

// One embedded server per row count, filled once and kept for every benchmark of that count.
class BenchServer {
public:
    explicit BenchServer(long rows)
    {
        // The table is made through the library, so that the server knows its column types; the rows
        // go straight into its SQLite file, in the server's own storage form.
        server_.run("CREATE TABLE READS (ID NUMBER(10) NOT NULL, NAME VARCHAR2(40) NOT NULL, BORN DATE NOT NULL)");
        oci7test::QueryResult filled =
            oci7test::query(server_.directory(), OracleBenchServer::User, readbench::fillReadsSql(rows, "12:34:56"));
        if (filled.rc != 0)
            throw std::runtime_error("filling failed: " + filled.error);
    }

    const JXDBDatabase& database() const { return server_.database(); }
    const JXDBConnection& connection() const { return server_.connection(); }
    std::string file() const { return server_.schemaFile(); }

    static BenchServer& forRows(long rows) { return readbench::serverForRows<BenchServer>(rows); }

private:
    OracleBenchServer server_;
};

void BM_CoreAndOracleLibrary(benchmark::State& state)
{
    BenchServer& server = BenchServer::forRows(state.range(0));
    JXDBTable table = server.database().table("READS");
    long rowsPerFetch = 0;
    for (auto _ : state) {
        JXDBSelector selector = server.database().selector();
        selector << table["ID"] << table["NAME"] << table["BORN"];
        JXDBReader reader = selector.reader(server.connection());
        long rows = 0, sum = 0;
        int id = 0;
        JXCString name;
        JXDBDateTime born;
        while (reader()) {
            reader >> id >> name >> born;
            sum += id + static_cast<long>(name.length()) + born.millis() % 7;
            ++rows;
        }
        if (rows != state.range(0) || reader.status().errorCode() != JXDBStatus::EndOfFetch)
            state.SkipWithError(reader.status().message().data());
        if (auto* imp = dynamic_cast<JXDBOracleReaderImp*>(reader.imp()))
            rowsPerFetch = imp->rowsPerFetch();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["rows_per_fetch"] = static_cast<double>(rowsPerFetch);
    state.counters["max_rss_kb"] = static_cast<double>(readbench::maxResidentKilobytes());
}

// The same rows through a cursor, one row per fetch into bound variables.
void BM_CoreAndOracleCursor(benchmark::State& state)
{
    BenchServer& server = BenchServer::forRows(state.range(0));
    for (auto _ : state) {
        JXDBCursor cursor = server.database().cursor("SELECT ID, NAME, BORN FROM READS", server.connection());
        int32_t id = 0;
        JXCString name;
        JXDBDateTime born;
        cursor.bind(JXDBValue::Long, &id);
        cursor.bind(JXDBValue::String, &name);
        cursor.bind(JXDBValue::DateTime, &born);
        long rows = 0, sum = 0;
        JXDBStatus fetched;
        while ((fetched = cursor.fetchRow()).isValid()) {
            sum += id + static_cast<long>(name.length()) + born.millis() % 7;
            ++rows;
        }
        if (rows != state.range(0) || fetched.errorCode() != JXDBStatus::EndOfFetch)
            state.SkipWithError(fetched.message().data());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The stand-in's own share: the same rows by array fetch straight into buffers, without the
// library or the core (dates left as their 7 bytes).
void BM_Oci7ArrayFetch(benchmark::State& state)
{
    BenchServer::forRows(state.range(0));
    cda_def lda{}, cda{};
    unsigned char hda[OCI7_HDA_SIZE] = {};
    if (olog(&lda, hda, reinterpret_cast<const text*>(OracleBenchServer::User), -1,
             reinterpret_cast<const text*>(OracleBenchServer::Password), -1, nullptr, -1, 0) != 0 ||
        oopen(&cda, &lda, nullptr, -1, -1, nullptr, -1) != 0) {
        state.SkipWithError("cannot log on");
        return;
    }
    const int batch = 1624;
    std::vector<int> ids(batch);
    std::vector<unsigned char> names(static_cast<size_t>(batch) * 40), dates(static_cast<size_t>(batch) * 7);
    std::vector<sb2> indicators(3 * batch);
    std::vector<ub2> lengths(3 * batch);
    for (auto _ : state) {
        oparse(&cda, reinterpret_cast<const text*>("SELECT ID, NAME, BORN FROM READS"), -1, 0, 2);
        odefin(&cda, 1, reinterpret_cast<ub1*>(ids.data()), 4, SQLT_INT, -1, &indicators[0], nullptr, -1, -1,
               &lengths[0], nullptr);
        odefin(&cda, 2, names.data(), 40, SQLT_CHR, -1, &indicators[batch], nullptr, -1, -1, &lengths[batch], nullptr);
        odefin(&cda, 3, dates.data(), 7, SQLT_DAT, -1, &indicators[2 * batch], nullptr, -1, -1, &lengths[2 * batch],
               nullptr);
        long rows = 0, sum = 0;
        ub4 before = 0;
        sword rc = oexfet(&cda, batch, 0, 0);
        for (;;) {
            long got = static_cast<long>(cda.rpc - before);
            for (long i = 0; i < got; ++i)
                sum += ids[i] + lengths[batch + i] + dates[i * 7 + 6];
            rows += got;
            if (rc != 0)
                break;
            before = cda.rpc;
            rc = ofen(&cda, batch);
        }
        if (rows != state.range(0))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    oclose(&cda);
    ologof(&lda);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv)
{
    return readbench::runReadBenchmarks(
        argc, argv,
        {"oracle", [](long rows) { return BenchServer::forRows(rows).file(); }, "BM_Oci7ArrayFetch", BM_Oci7ArrayFetch,
         "BM_CoreAndOracleLibrary", BM_CoreAndOracleLibrary,
         {{"BM_CoreAndOracleCursor", BM_CoreAndOracleCursor, "core+oracle cursor"}}});
}
