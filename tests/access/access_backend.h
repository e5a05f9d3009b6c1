// What the shared scenarios need of an access library and its embedded server. Each library
// supplies one AccessBackend; the scenarios run once per backend (parameterised tests).
#ifndef SSJSDB_TESTS_ACCESS_BACKEND_H
#define SSJSDB_TESTS_ACCESS_BACKEND_H

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBLoader.h"

struct ProcedureKit;

// Rows as the server holds them, read outside every session: NULL as nullopt.
using ServerRows = std::vector<std::vector<std::optional<std::string>>>;

// One fresh embedded server in a temporary directory of its own (removed with the object), with
// one user, reached through the access library loaded by path through the core's loader.
class AccessServer {
public:
    virtual ~AccessServer() = default;

    // A database object of the library for the server's user, or with another password.
    virtual JXDBDatabase database() = 0;
    virtual JXDBDatabase databaseWithPassword(const std::string& password) = 0;

    // Runs SQL of the embedded engine (SQLite) on the user's storage, outside every session.
    virtual ServerRows query(const std::string& sql) = 0;
    // The SQL statements the library sent to the server since the last clearJournal, in order.
    virtual std::vector<std::string> statements() = 0;
    virtual void clearJournal() = 0;
    // Makes the library's reader on `connection` fetch `rows` rows per round trip (for the
    // scenarios' tables, whose rows hold a number, a 40-byte text and a date).
    virtual void setRowsPerFetch(const JXDBConnection& connection, unsigned rows) = 0;

    // What the server's own catalog says, read outside the library (the defaults: not offered by
    // this backend yet, which fails the scenario that asks).
    // The kind of the user's object `name` ("TABLE", "VIEW", "SYNONYM", ...), "" when there is none.
    virtual std::string catalogKind(const std::string& name) { return notOffered("catalogKind", name); }
    // The indexes of the user's table, each "NAME(COL,COL)" or "NAME UNIQUE(COL)", sorted.
    virtual std::vector<std::string> indexes(const std::string& table)
    {
        notOffered("indexes", table);
        return {};
    }
    // The privileges the server records on the user's table, each "GRANTEE PRIVILEGE" or
    // "GRANTEE PRIVILEGE(COLUMN)", sorted.
    virtual std::vector<std::string> privileges(const std::string& table)
    {
        notOffered("privileges", table);
        return {};
    }
    // A second user of the server (made on first use) and a database object of the library for it.
    virtual std::string otherUser() { return notOffered("otherUser", ""); }
    virtual JXDBDatabase otherDatabase()
    {
        notOffered("otherDatabase", "");
        return JXDBDatabase();
    }
    // The name under which the first user names the second user's table `table`.
    virtual std::string otherUsersTable(const std::string& table) { return notOffered("otherUsersTable", table); }

protected:
    static std::string notOffered(const char* what, const std::string& name)
    {
        throw std::logic_error(std::string(what) + " is not offered by this backend (" + name + ")");
    }
};

// An access library under test.
struct AccessBackend {
    // Shown in test names.
    std::string name;
    // Makes a fresh server with its user.
    std::unique_ptr<AccessServer> (*makeServer)();
    // The vendor error numbers the scenarios expect: a wrong password at logon, a table that does
    // not exist.
    long logonFailureError;
    long unknownTableError;
    // Prefixes that qualify a table of the user's own so that the server still finds it (such as
    // "OWNER." or "db.."), for the name scenarios.
    std::vector<std::string> qualifiers;
    // The built library and the form of its newDatabaseImp, for the scenarios that call the entry
    // themselves.
    std::string libraryPath;
    JXDBLoader::EntryForm entryForm;

    // The factory operations ("cursor", "storedProc") the library does not build yet.
    std::set<std::string> notBuiltYet{};

    // Where the two libraries' cursors differ. Oracle refuses fetch positions other than Next
    // (NotSupported); the Sybase cursor reads the next row whatever the position.
    bool refusesPositionsOtherThanNext = true;
    // The vendor error of a fetch from an update cursor after its transaction was committed (the
    // cursor was closed by the commit), or 0 when the cursor reads on.
    long fetchAfterCommitError = 0;

    // The server has synonyms (dbTables' mask bit 8), made by this statement (name, target).
    bool hasSynonyms = false;
    std::string (*synonymStatement)(const std::string& name, const std::string& target) = nullptr;
    // The owner the catalog names for the user's own objects.
    std::string objectOwner{};
    // A system table that dbTables lists under mask bit 2.
    std::string systemTable{};
    // dbTables' patterns match names in upper case (Oracle upper-cases them), else as given (the
    // Sybase server compares names as they are).
    bool upperCasesPatterns = true;
    // The vendor error of a DROP TABLE of a table that is not there, where it is not the one of
    // unknownTableError (Sybase: 3701), else 0.
    long dropOfUnknownTableError = 0;

    // The stored procedures of the procedure scenarios (procedure_kit.h); none when the library
    // does not build stored procedures yet.
    std::shared_ptr<const ProcedureKit> procedures{};
};

// Shown for a failing test's parameter.
inline void PrintTo(const AccessBackend& backend, std::ostream* out)
{
    *out << backend.name;
}

// The fixture of the scenarios: a fresh server per test. Each backend instantiates the scenarios
// with INSTANTIATE_TEST_SUITE_P(<Library>, ReadScenario, testing::Values(<its backend>),
// backendName).
class ReadScenario : public ::testing::TestWithParam<AccessBackend> {
protected:
    void SetUp() override { server = GetParam().makeServer(); }
    void TearDown() override { server.reset(); }

    std::unique_ptr<AccessServer> server;
};

// The fixtures of the other scenarios, instantiated the same way.
class NameScenario : public ReadScenario {};
class FactoryScenario : public ReadScenario {};
class CursorScenario : public ReadScenario {};
class DdlScenario : public ReadScenario {};
class CatalogScenario : public ReadScenario {};
class ChangerScenario : public ReadScenario {};

// Names the instantiated tests after the backend.
std::string backendName(const ::testing::TestParamInfo<AccessBackend>& info);

#endif
