/*
 * Starts an embedded server in a temporary directory, opens the access library's database objects
 * on it and tells tests what the server holds or was sent. There are two ways in: statements under
 * test go through JXDBLoader and the library, while query() and the catalog methods ask the server
 * directly through ctlibtest, so their answers do not depend on the library. The constructor must
 * finish before a database is opened. The journal and injections belong to ctlibtest rather than
 * to the object. sybaseBackend() packs a factory for this server with the error numbers, names and
 * procedures the shared scenarios need.
 */
#include "sybase_server.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "JXDBBlob.h"
#include "JXDBDateTime.h"
#include "JXDBLoader.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDecimalPortable.h"
#include "procedure_kit.h"

const char* const SybaseServer::Server = "SYBTEST";
const char* const SybaseServer::User = "alice";
const char* const SybaseServer::Password = "alice-Secret-42";
const char* const SybaseServer::Database = "appdb";
const char* const SybaseServer::OtherUser = "bob";
const char* const SybaseServer::OtherPassword = "bob-Secret-77";
const char* const SybaseServer::SaPassword = "sa-Secret-91";

// The path comes from a macro set by the build. It needs no server, so sybaseBackend() can use it
// before one exists.
std::string SybaseServer::libraryPath()
{
    return SYBASE_ACCESS_LIBRARY;
}

// Builds the server in a fixed order and throws at the first step that fails, with that step's
// message.
SybaseServer::SybaseServer()
{
    root_ = ctlibtest::makeTemporaryServerRoot();
    if (root_.empty())
        throw std::runtime_error("no temporary directory for the server");
    // Replaces any value already set, so that the server just made is the one found.
    setenv("SYBASE", root_.c_str(), 1);
    std::string error;
    // The order matters: the login needs the server, and the database is created with that login
    // as its owner. The || stops at the first failure, so error holds the text of that step.
    if (!ctlibtest::createServer(Server, SaPassword, &error) ||
        !ctlibtest::createLogin(Server, User, Password, Database, &error) ||
        !ctlibtest::createDatabase(Server, Database, User, &error))
        throw std::runtime_error("cannot make the embedded server: " + error);
    // Creating the server may leave traces of its own. Clearing them lets a test count from zero
    // and see only its own statements.
    ctlibtest::clearJournal();
    ctlibtest::clearInjections();
    ctlibtest::resetCounters();
}

SybaseServer::~SybaseServer()
{
    // An injection that no call has used up would otherwise remain for the next test's server.
    ctlibtest::clearInjections();
    ctlibtest::removeServerRoot(root_);
}

// Static, so a test can try names that do not match the running server. The entry point chosen is
// the one that takes a connect string beside the four names.
JXDBDatabase SybaseServer::databaseFor(const std::string& server, const std::string& user, const std::string& password,
                                       const std::string& dbName, const std::string& connectString)
{
    return JXDBLoader::openDatabase(libraryPath().c_str(), JXDBLoader::NamesAndConnectStringEntry, server.c_str(),
                                    user.c_str(), password.c_str(), dbName.c_str(), connectString.c_str());
}

JXDBDatabase SybaseServer::database()
{
    return databaseFor(Server, User, Password, "");
}

// Only the password varies, which lets a test have the login refused.
JXDBDatabase SybaseServer::databaseWithPassword(const std::string& password)
{
    return databaseFor(Server, User, password, "");
}

// A failed query throws instead of giving no rows, so a mistake in a check cannot pass for
// "nothing found".
ServerRows SybaseServer::queryIn(const std::string& database, const std::string& sql)
{
    ctlibtest::QueryResult result = ctlibtest::query(Server, database, sql);
    if (!result.ok)
        throw std::runtime_error("server query failed: " + result.error + " in " + sql);
    return result.rows;
}

ServerRows SybaseServer::query(const std::string& sql)
{
    return queryIn(Database, sql);
}

// Gives the texts in the order of the journal. A language batch is kept even when its text is
// empty, other requests only when they carry one.
std::vector<std::string> SybaseServer::statements()
{
    // The SQL texts: language batches, and a cursor's SELECT and UPDATE texts (its other requests
    // carry none).
    std::vector<std::string> sent;
    for (const ctlibtest::JournalEntry& entry : ctlibtest::journal())
        if (entry.kind == "language" || !entry.text.empty())
            sent.push_back(entry.text);
    return sent;
}

void SybaseServer::clearJournal()
{
    ctlibtest::clearJournal();
}

// Gives null when the connection's handle is not of this class, so a caller that cannot be sure
// tests it first, as setRowsPerFetch() does.
JXDBSybCtLibSystemHandle* SybaseServer::handle(const JXDBConnection& connection)
{
    return dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle());
}

void SybaseServer::setRowsPerFetch(const JXDBConnection& connection, unsigned rows)
{
    if (JXDBSybCtLibSystemHandle* h = handle(connection))
        h->rowsPerFetch(static_cast<long>(rows));
}

namespace {

// Makes a Transact-SQL string constant by doubling each quote inside: O'Brien becomes 'O''Brien'.
// The catalog queries below put names into their text this way.
std::string literal(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

// Turns the server's type code into the word the scenarios compare. A code not listed comes back
// as it is, and a name not in the catalog gives an empty text.
std::string SybaseServer::catalogKind(const std::string& name)
{
    ServerRows rows = query("SELECT type FROM sysobjects WHERE name = " + literal(name));
    if (rows.empty())
        return "";
    const std::string type = rows[0][0].value_or("");
    // The code is compared whole, so it must come without padding.
    return type == "U" ? "TABLE" : type == "V" ? "VIEW" : type == "P" ? "PROCEDURE" : type == "S" ? "SYSTEM" : type;
}

std::vector<std::string> SybaseServer::indexes(const std::string& table)
{
    // The server's catalog names the indexes (status 2: unique); its storage keeps each one under
    // the name "table.index" with the columns in order.
    std::vector<std::string> out;
    for (const auto& index : query("SELECT i.name, i.status FROM sysindexes i, sysobjects o WHERE i.id = o.id AND "
                                   "o.name = " + literal(table) + " ORDER BY i.name")) {
        const std::string name = index[0].value_or("");
        // The status is a set of bits, so only bit 2 is tested: 2 and 18 are both unique, 16 is
        // not.
        const bool unique = (std::stol(index[1].value_or("0")) & 2) != 0;
        std::string text = name + (unique ? " UNIQUE(" : "(");
        // One further query for each index. The order by seqno matters, as an index on A,B is not
        // the same as one on B,A.
        ServerRows columns =
            query("SELECT name FROM pragma_index_info(" + literal(table + "." + name) + ") ORDER BY seqno");
        for (size_t i = 0; i < columns.size(); ++i)
            text += (i ? "," : "") + columns[i][0].value_or("");
        out.push_back(text + ")");
    }
    // Puts the list in the order of std::string, whatever order the server's own comparison gave.
    std::sort(out.begin(), out.end());
    return out;
}

// Gives one text for each grant, such as "bob SELECT", or "bob UPDATE(NAME)" when it is limited to
// columns.
std::vector<std::string> SybaseServer::privileges(const std::string& table)
{
    // The grants sysprotects records (protecttype 0 and 1; 2 is a column taken out of a grant).
    std::vector<std::string> out;
    for (const auto& row : query("SELECT u.name, p.action, p.columns FROM sysprotects p, sysobjects o, sysusers u "
                                 "WHERE p.id = o.id AND p.uid = u.uid AND p.protecttype IN (0, 1) AND o.name = " +
                                 literal(table))) {
        const long action = std::stol(row[1].value_or("0"));
        // An action outside this list shows as "?", so an unexpected grant still appears in the
        // result.
        const char* name = action == 193   ? "SELECT"
                           : action == 195 ? "INSERT"
                           : action == 196 ? "DELETE"
                           : action == 197 ? "UPDATE"
                           : action == 151 ? "REFERENCES"
                           : action == 224 ? "EXECUTE"
                                           : "?";
        std::string text = row[0].value_or("") + " " + name;
        // A null here means that the grant names no columns, and no list is added.
        if (row[2])
            text += "(" + *row[2] + ")";
        out.push_back(text);
    }
    // The query asks for no order, so sorting is what makes the list comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// Makes the second login on the first call and just gives its name afterwards. Tests that never
// ask for it do not pay for it.
std::string SybaseServer::otherUser()
{
    if (!otherUserMade_) {
        std::string error;
        // The login comes first, because the database user is added for it.
        if (!ctlibtest::createLogin(Server, OtherUser, OtherPassword, Database, &error) ||
            !ctlibtest::addUser(Server, Database, OtherUser, OtherUser, &error))
            throw std::runtime_error("cannot make the login " + std::string(OtherUser) + ": " + error);
        // Set only after both steps succeeded, so a failed attempt is not remembered as done.
        otherUserMade_ = true;
    }
    return OtherUser;
}

// Takes the name through otherUser(), which makes sure that the login exists before the database
// object is opened.
JXDBDatabase SybaseServer::otherDatabase()
{
    return databaseFor(Server, otherUser(), OtherPassword, "");
}

// Gives the owner-qualified name, such as "bob.T", and makes the login if need be.
std::string SybaseServer::otherUsersTable(const std::string& table)
{
    return otherUser() + "." + table;
}

namespace {

// The scenarios' procedures in Transact-SQL: a body's statements on lines of their own, the
// return value the return status.
std::shared_ptr<const ProcedureKit> sybaseProcedures()
{
    auto kit = std::make_shared<ProcedureKit>();
    // Holds a zero byte and the highest byte value, so a binary value cut at a zero or treated as
    // text would show.
    const unsigned char bytes[] = {0x00, 0x7f, 0xff};
    // Each kind is a type with two different values, so a swap of them can be seen. The second
    // ones add a minus sign, a quote or a time just before the year's end.
    kit->kinds = {
        {"int", JXDBValue(7), JXDBValue(-12)},
        {"float", JXDBValue(2.5), JXDBValue(-0.125)},
        {"numeric(12,3)", JXDBValue(JXDecimalPortable("12.345")), JXDBValue(JXDecimalPortable("-0.500"))},
        {"varchar(40)", JXDBValue("alpha"), JXDBValue("O'Brien")},
        {"datetime", JXDBValue(JXDBDateTime(2001, 2, 3, 4, 5, 6)), JXDBValue(JXDBDateTime(1999, 12, 31, 23, 59, 58))},
        {"varbinary(16)", JXDBValue(JXDBBlob(bytes, sizeof bytes)), JXDBValue(JXDBBlob("A", 1))},
    };
    // Output parameters are OUTPUT to the server: every one is also an input.
    kit->swapProcedure = [](const std::string& name, const std::string& type) {
        return "create procedure " + name + " @A " + type + ", @B " + type + " output, @C " + type +
               " output as\nselect @B = @C\nselect @C = @A";
    };
    // The answer travels as the return status and not as a row or a parameter: 21 gives 42.
    kit->twice = "create procedure TWICE @X int as\nreturn @X * 2";
    // Splits the table at @N into two results with different second columns. With IDs 1 to 3 and
    // @N of 2, the first has two rows and the second one.
    kit->twoSets = "create procedure TWO_SETS @N int as\n"
                   "select ID, NAME from T where ID <= @N order by ID\n"
                   "select ID, BORN from T where ID > @N order by ID";
    // The factor of 10 keeps the two inputs apart in one number: 3 and 4 give 34.
    kit->defaults = "create procedure DEFAULTS @A int = 1, @B int = 2, @C int output as\nselect @C = @A * 10 + @B";
    // Every argument slot is sent: one left out goes as NULL.
    kit->leftOutTakesDefault = false;
    kit->logged = "create procedure LOGGED @A int as\ninsert into CALLS (ID) values (@A)";
    // A procedure whose table has gone since it was made.
    kit->broken = {"create table GONE (ID int not null)", "create procedure BROKEN as\nselect ID from GONE",
                   "drop table GONE"};
    kit->brokenError = 208;
    kit->unknownError = 2812;
    kit->parameterName = [](const std::string& name) { return "@" + name; };
    kit->describesDirections = false;
    // syscomments keeps the whole statement.
    kit->sourceText = [](const std::string& create) { return create; };
    return kit;
}

}  // namespace

// Holds a function that makes a server instead of a server, so every call of it gives a fresh one.
// The three prefixes are ways to qualify a table of the same owner: the database with the owner
// left out, both, and the owner alone.
AccessBackend sybaseBackend()
{
    // 4002: login failed; 208: object not found.
    AccessBackend backend{"Sybase",
                          []() -> std::unique_ptr<AccessServer> { return std::make_unique<SybaseServer>(); },
                          4002,
                          208,
                          {"appdb..", "appdb.dbo.", "dbo."},
                          SybaseServer::libraryPath(),
                          JXDBLoader::NamesAndConnectStringEntry};
    // The cursor reads the next row whatever position is asked for, and reads on after a commit.
    backend.refusesPositionsOtherThanNext = false;
    backend.fetchAfterCommitError = 0;
    // Sybase has no synonyms; the user (the database's owner) is dbo in it.
    backend.hasSynonyms = false;
    backend.objectOwner = "dbo";
    backend.systemTable = "sysobjects";
    // Names are compared as they are; 3701: cannot drop a table that is not in the catalog.
    backend.upperCasesPatterns = false;
    backend.dropOfUnknownTableError = 3701;
    backend.procedures = sybaseProcedures();
    return backend;
}
