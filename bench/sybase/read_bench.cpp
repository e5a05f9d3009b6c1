// Reading N rows of an int, a 40-byte text and a datetime: through the core and the Sybase
// library (on the stand-in's embedded server), beside sqlite3_step on the same SQLite table and
// the bulk fetch of SOCI's SQLite backend and the stand-in's own array fetch. After the runs, the
// ratios to sqlite3_step are printed. SYBASE_BENCH_ROWS_PER_FETCH sets the reader's rows per fetch.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "JXDBConnection.h"
#include "JXDBLoader.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBTable.h"
#include "ctlib_test.h"
#include "ctpublic.h"
#include "read_baselines.h"
#include "sybase_bench_server.h"

namespace {

// The rows-per-fetch setting of the library's reader in these runs.
long rowsPerFetch = 500;

// One embedded server per row count, filled once and kept for every benchmark of that count.
class BenchServer : public SybaseBenchServer {
public:
    explicit BenchServer(long rows)
    {
        // The table is made through the library, so that the server knows its column types; the
        // rows go straight into its SQLite file, in the server's own storage form.
        run("CREATE TABLE READS (ID int NOT NULL, NAME varchar(40) NOT NULL, BORN datetime NOT NULL)");
        ctlibtest::QueryResult filled =
            ctlibtest::query(Server, Database, readbench::fillReadsSql(rows, "12:34:56.000"));
        if (!filled.ok)
            throw std::runtime_error("filling failed: " + filled.error);
    }

    static BenchServer& forRows(long rows) { return readbench::serverForRows<BenchServer>(rows); }
};

void BM_CoreAndSybaseLibrary(benchmark::State& state)
{
    BenchServer& server = BenchServer::forRows(state.range(0));
    auto* handle = dynamic_cast<JXDBSybCtLibSystemHandle*>(server.connection().systemHandle());
    if (handle)
        handle->rowsPerFetch(rowsPerFetch);
    JXDBTable table = server.database().table("READS");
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
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["rows_per_fetch"] = static_cast<double>(rowsPerFetch);
    state.counters["max_rss_kb"] = static_cast<double>(readbench::maxResidentKilobytes());
}

// The stand-in's own share: the same rows by array fetch straight into buffers, without the
// library or the core (dates left as their CS_DATETIME).
void BM_CtlibArrayFetch(benchmark::State& state)
{
    BenchServer::forRows(state.range(0));
    CtlibSession session;
    if (!session.ok()) {
        state.SkipWithError("cannot log in");
        return;
    }
    CS_COMMAND* command = session.command();
    const CS_INT batch = static_cast<CS_INT>(rowsPerFetch);
    std::vector<CS_INT> ids(batch), lengths(3 * static_cast<size_t>(batch));
    std::vector<char> names(static_cast<size_t>(batch) * 41);
    std::vector<CS_DATETIME> dates(batch);
    std::vector<CS_SMALLINT> indicators(3 * static_cast<size_t>(batch));
    for (auto _ : state) {
        static char sql[] = "SELECT ID, NAME, BORN FROM READS";
        ct_command(command, CS_LANG_CMD, sql, CS_NULLTERM, CS_UNUSED);
        ct_send(command);
        CS_INT type = 0;
        long rows = 0, sum = 0;
        while (ct_results(command, &type) == CS_SUCCEED) {
            if (type != CS_ROW_RESULT)
                continue;
            CS_DATAFMT format = {};
            format.count = batch;
            format.datatype = CS_INT_TYPE;
            format.maxlength = 4;
            ct_bind(command, 1, &format, ids.data(), &lengths[0], &indicators[0]);
            format.datatype = CS_CHAR_TYPE;
            format.format = CS_FMT_NULLTERM;
            format.maxlength = 41;
            ct_bind(command, 2, &format, names.data(), &lengths[batch], &indicators[batch]);
            format.datatype = CS_DATETIME_TYPE;
            format.format = CS_FMT_UNUSED;
            format.maxlength = 8;
            ct_bind(command, 3, &format, dates.data(), &lengths[2 * batch], &indicators[2 * batch]);
            CS_INT got = 0;
            while (ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &got) == CS_SUCCEED) {
                for (CS_INT i = 0; i < got; ++i)
                    sum += ids[i] + lengths[batch + i] + dates[i].dttime % 7;
                rows += got;
            }
        }
        if (rows != state.range(0))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* setting = std::getenv("SYBASE_BENCH_ROWS_PER_FETCH"))
        rowsPerFetch = std::atol(setting);
    return readbench::runReadBenchmarks(
        argc, argv,
        {"sybase", [](long rows) { return BenchServer::forRows(rows).databaseFile(); }, "BM_CtlibArrayFetch",
         BM_CtlibArrayFetch, "BM_CoreAndSybaseLibrary", BM_CoreAndSybaseLibrary});
}
