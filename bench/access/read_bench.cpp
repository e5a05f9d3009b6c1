// Reading N rows of a number, a 40-byte text and a DATE: through the core and the Oracle library
// (on the stand-in's embedded server), beside sqlite3_step on the same SQLite table and the bulk
// fetch of SOCI's SQLite backend. After the runs, the ratios to sqlite3_step are printed.
#include <benchmark/benchmark.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>
#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "JXDBLoader.h"
#include "JXDBOracleReaderImp.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "oci7_test.h"
#include "ociapr.h"

namespace {

// SOCI's SQLite backend includes the SQLite API inside this namespace.
using namespace sqlite_api;

const char* const User = "BENCH";
const char* const Password = "bench-password";

// One embedded server per row count, filled once and kept for every benchmark of that count.
class BenchServer {
public:
    explicit BenchServer(long rows)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ssjsdb-bench-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error("no temporary directory");
        root_ = buffer.data();
        oci7test::setServerRoot(root_);
        oci7test::setJournalLimit(1000);
        dir_ = oci7test::serverPath(root_, "");
        if (oci7test::createServer(dir_) != 0 || oci7test::createUser(dir_, User, Password) != 0)
            throw std::runtime_error("no embedded server");
        database_ = JXDBLoader::openDatabase(ORACLE_ACCESS_LIBRARY, JXDBLoader::NamesEntry, "", User, Password, "");
        connection_ = database_.connection();
        if (!connection_.isValid())
            throw std::runtime_error(connection_.status().message().data());
        // The table is made through the library, so that the server knows its column types; the rows
        // go straight into its SQLite file, in the server's own storage form.
        JXDBResult made = database_.executeSql(
            "CREATE TABLE READS (ID NUMBER(10) NOT NULL, NAME VARCHAR2(40) NOT NULL, BORN DATE NOT NULL)",
            connection_);
        if (!made.isValid())
            throw std::runtime_error(made.status().message().data());
        oci7test::QueryResult filled = oci7test::query(
            dir_, User,
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(rows) +
                ") INSERT INTO READS SELECT i, printf('name %035d', i), "
                "printf('%04d-%02d-%02d 12:34:56', 1950 + i % 70, 1 + i % 12, 1 + i % 28) FROM c");
        if (filled.rc != 0)
            throw std::runtime_error("filling failed: " + filled.error);
        file_ = oci7test::schemaFile(dir_, User);
    }

    ~BenchServer()
    {
        connection_ = JXDBConnection();
        database_ = JXDBDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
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
    std::string dir_;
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
// library or the core (dates left as their 7 bytes).
void BM_Oci7ArrayFetch(benchmark::State& state)
{
    BenchServer::forRows(state.range(0));
    cda_def lda{}, cda{};
    unsigned char hda[OCI7_HDA_SIZE] = {};
    if (olog(&lda, hda, reinterpret_cast<const text*>(User), -1, reinterpret_cast<const text*>(Password), -1, nullptr,
             -1, 0) != 0 ||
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
        std::cout << "\nratio of real time to sqlite3_step (rows: core+oracle, SOCI bulk, the stand-in alone; "
                     "core+oracle / SOCI)\n";
        for (auto& [rows, byName] : times_) {
            double step = byName["BM_Sqlite3Step"];
            double core = byName["BM_CoreAndOracleLibrary"];
            double soci = byName["BM_SociBulkFetch"];
            double standIn = byName["BM_Oci7ArrayFetch"];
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
    // Each row count runs the three readers in turn, so that one filled server serves them.
    for (long rows : {1000L, 10000L, 100000L, 1000000L}) {
        benchmark::RegisterBenchmark("BM_Sqlite3Step", BM_Sqlite3Step)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SociBulkFetch", BM_SociBulkFetch)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Oci7ArrayFetch", BM_Oci7ArrayFetch)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_CoreAndOracleLibrary", BM_CoreAndOracleLibrary)
            ->Arg(rows)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
