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

namespace {

const char* const Server = "BENCHSRV";
const char* const User = "bench";
const char* const Password = "bench-Password-1";
const char* const Database = "benchdb";

// The rows-per-fetch setting of the library's reader in these runs.
long rowsPerFetch = 500;

// One embedded server per row count, filled once and kept for every benchmark of that count.
class BenchServer {
public:
    explicit BenchServer(long rows)
    {
        root_ = ctlibtest::makeTemporaryServerRoot();
        if (root_.empty())
            throw std::runtime_error("no temporary directory");
        setenv("SYBASE", root_.c_str(), 1);
        std::string error;
        if (!ctlibtest::createServer(Server, "sa-Bench-Password-1", &error) ||
            !ctlibtest::createLogin(Server, User, Password, Database, &error) ||
            !ctlibtest::createDatabase(Server, Database, User, &error))
            throw std::runtime_error("no embedded server: " + error);
        database_ = JXDBLoader::openDatabase(SYBASE_ACCESS_LIBRARY, JXDBLoader::NamesAndConnectStringEntry, Server,
                                             User, Password, "");
        connection_ = database_.connection();
        if (!connection_.isValid())
            throw std::runtime_error(connection_.status().message().data());
        // The table is made through the library, so that the server knows its column types; the
        // rows go straight into its SQLite file, in the server's own storage form.
        JXDBResult made = database_.executeSql(
            "CREATE TABLE READS (ID int NOT NULL, NAME varchar(40) NOT NULL, BORN datetime NOT NULL)", connection_);
        if (!made.isValid())
            throw std::runtime_error(made.status().message().data());
        ctlibtest::QueryResult filled =
            ctlibtest::query(Server, Database, readbench::fillReadsSql(rows, "12:34:56.000"));
        if (!filled.ok)
            throw std::runtime_error("filling failed: " + filled.error);
        file_ = root_ + "/" + Server + "/" + Database + ".db";
    }

    ~BenchServer()
    {
        connection_ = JXDBConnection();
        database_ = JXDBDatabase();
        ctlibtest::removeServerRoot(root_);
    }

    const JXDBDatabase& database() const { return database_; }
    const JXDBConnection& connection() const { return connection_; }
    const std::string& file() const { return file_; }

    static BenchServer& forRows(long rows) { return readbench::serverForRows<BenchServer>(rows); }

private:
    std::string root_;
    std::string file_;
    JXDBDatabase database_;
    JXDBConnection connection_;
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
    CS_CONTEXT* context = nullptr;
    CS_CONNECTION* connection = nullptr;
    CS_COMMAND* command = nullptr;
    if (cs_ctx_alloc(CS_VERSION_100, &context) != CS_SUCCEED || ct_init(context, CS_VERSION_100) != CS_SUCCEED ||
        ct_con_alloc(context, &connection) != CS_SUCCEED ||
        ct_con_props(connection, CS_SET, CS_USERNAME, const_cast<char*>(User), CS_NULLTERM, nullptr) != CS_SUCCEED ||
        ct_con_props(connection, CS_SET, CS_PASSWORD, const_cast<char*>(Password), CS_NULLTERM, nullptr) !=
            CS_SUCCEED ||
        ct_connect(connection, const_cast<char*>(Server), CS_NULLTERM) != CS_SUCCEED ||
        ct_cmd_alloc(connection, &command) != CS_SUCCEED) {
        state.SkipWithError("cannot log in");
        cs_ctx_drop(context);
        return;
    }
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
    ct_cmd_drop(command);
    ct_close(connection, CS_FORCE_CLOSE);
    ct_con_drop(connection);
    ct_exit(context, CS_FORCE_EXIT);
    cs_ctx_drop(context);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* setting = std::getenv("SYBASE_BENCH_ROWS_PER_FETCH"))
        rowsPerFetch = std::atol(setting);
    return readbench::runReadBenchmarks(
        argc, argv,
        {"sybase", [](long rows) { return BenchServer::forRows(rows).file(); }, "BM_CtlibArrayFetch",
         BM_CtlibArrayFetch, "BM_CoreAndSybaseLibrary", BM_CoreAndSybaseLibrary});
}
