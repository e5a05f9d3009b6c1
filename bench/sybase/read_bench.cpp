// Reading N rows of an int, a 40-byte text and a datetime: through the core and the Sybase
// library (on the stand-in's embedded server), beside sqlite3_step on the same SQLite table and
// the bulk fetch of SOCI's SQLite backend and the stand-in's own array fetch. After the runs, the
// ratios to sqlite3_step are printed. SYBASE_BENCH_ROWS_PER_FETCH sets the reader's rows per fetch.
#include <benchmark/benchmark.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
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

namespace {

// SOCI's SQLite backend includes the SQLite API inside this namespace.
using namespace sqlite_api;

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
        ctlibtest::QueryResult filled = ctlibtest::query(
            Server, Database,
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(rows) +
                ") INSERT INTO READS SELECT i, printf('name %035d', i), "
                "printf('%04d-%02d-%02d 12:34:56.000', 1950 + i % 70, 1 + i % 12, 1 + i % 28) FROM c");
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

    // One server at a time: the larger ones are big.
    static BenchServer& forRows(long rows)
    {
        static std::unique_ptr<BenchServer> current;
        static long currentRows = -1;
        if (rows != currentRows) {
            current.reset();
            current = std::make_unique<BenchServer>(rows);
            currentRows = rows;
        }
        return *current;
    }

private:
    std::string root_;
    std::string file_;
    JXDBDatabase database_;
    JXDBConnection connection_;
};

long maxResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The date text of the server's storage into calendar fields, as a reader of the raw table must.
void parseStoredDate(const unsigned char* t, std::tm& out)
{
    auto two = [&](int at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
    out.tm_year = two(0) * 100 + two(2) - 1900;
    out.tm_mon = two(5) - 1;
    out.tm_mday = two(8);
    out.tm_hour = two(11);
    out.tm_min = two(14);
    out.tm_sec = two(17);
}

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
    state.counters["max_rss_kb"] = static_cast<double>(maxResidentKilobytes());
}

void BM_Sqlite3Step(benchmark::State& state)
{
    BenchServer& server = BenchServer::forRows(state.range(0));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(server.file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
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
            name.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), sqlite3_column_bytes(stmt, 1));
            parseStoredDate(sqlite3_column_text(stmt, 2), born);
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

void BM_SociBulkFetch(benchmark::State& state)
{
    BenchServer& server = BenchServer::forRows(state.range(0));
    soci::session sql(*soci::factory_sqlite3(), "db=" + server.file());
    const size_t batch = 1000;
    for (auto _ : state) {
        std::vector<int> ids(batch);
        std::vector<std::string> names(batch);
        std::vector<std::tm> born(batch);
        soci::statement st = (sql.prepare << "SELECT ID, NAME, BORN FROM READS", soci::into(ids), soci::into(names),
                              soci::into(born));
        st.execute();
        long rows = 0, sum = 0;
        while (st.fetch()) {
            for (size_t i = 0; i < ids.size(); ++i)
                sum += ids[i] + static_cast<long>(names[i].size()) + born[i].tm_sec;
            rows += static_cast<long>(ids.size());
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

// Collects the times to print the ratios after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            std::string name = run.benchmark_name();
            size_t slash = name.find('/');
            times_[std::stol(name.substr(slash + 1))][name.substr(0, slash)] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::cout << "\nratio of real time to sqlite3_step (rows: core+sybase, SOCI bulk, the stand-in alone; "
                     "core+sybase / SOCI)\n";
        for (auto& [rows, byName] : times_) {
            double step = byName["BM_Sqlite3Step"];
            double core = byName["BM_CoreAndSybaseLibrary"];
            double soci = byName["BM_SociBulkFetch"];
            double standIn = byName["BM_CtlibArrayFetch"];
            if (step <= 0)
                continue;
            std::cout << "  " << rows << ": " << core / step << "x, " << soci / step << "x, " << standIn / step << "x; "
                      << (soci > 0 ? core / soci : 0) << "\n";
        }
    }

private:
    std::map<long, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (const char* setting = std::getenv("SYBASE_BENCH_ROWS_PER_FETCH"))
        rowsPerFetch = std::atol(setting);
    // Each row count runs the three readers in turn, so that one filled server serves them.
    for (long rows : {1000L, 10000L, 100000L, 1000000L}) {
        benchmark::RegisterBenchmark("BM_Sqlite3Step", BM_Sqlite3Step)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SociBulkFetch", BM_SociBulkFetch)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_CtlibArrayFetch", BM_CtlibArrayFetch)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_CoreAndSybaseLibrary", BM_CoreAndSybaseLibrary)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
