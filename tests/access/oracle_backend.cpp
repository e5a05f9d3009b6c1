/*
 * Lets the shared scenarios run the Oracle access library against an embedded server in a
 * temporary directory. OracleServer makes the server and its first user, opens database objects
 * through the loaded library, and then checks their work by ways that bypass the library: queries
 * on the server's directory, the journal of calls, and a logon of its own. The server root,
 * journal, injections and counters are shared state of oci7test, so a new OracleServer resets them
 * for itself. oracleBackend() bundles a way to make such servers with the facts and PL/SQL
 * procedures the scenarios need.
 */
#include "oracle_backend.h"

#include <algorithm>
#include <stdexcept>

#include "JXDBLoader.h"
#include "JXDBOracleSystemHandle.h"
#include "oci7_test.h"
#include "ociapr.h"
#include "procedure_kit.h"

const char* const OracleServer::User = "SCOTT";
const char* const OracleServer::Password = "tiger";
const char* const OracleServer::OtherUser = "ADAMS";
const char* const OracleServer::OtherPassword = "wood";

std::string OracleServer::libraryPath()
{
    return ORACLE_ACCESS_LIBRARY;
}

OracleServer::OracleServer(const std::string& alias) : alias_(alias)
{
    // The root is set from the same directory that serverPath uses below, so the alias leads to
    // the server made here.
    oci7test::setServerRoot(root_.path());
    serverDir_ = oci7test::serverPath(root_.path(), alias);
    // The user is made only if the server could be, because || stops at the first failure.
    if (oci7test::createServer(serverDir_) != 0 || oci7test::createUser(serverDir_, User, Password) != 0)
        throw std::runtime_error("cannot make an embedded Oracle server in " + serverDir_);
    // Done after the setup, so that a test begins with an empty journal and counters, and with no
    // injected failure left from an earlier one.
    oci7test::clearJournal();
    oci7test::clearInjections();
    oci7test::resetCounters();
}

OracleServer::~OracleServer()
{
    // The body of a destructor runs before the members go, so the root is reset while root_ still
    // has its directory.
    oci7test::clearInjections();
    oci7test::setServerRoot("");
}

JXDBDatabase OracleServer::databaseFor(const std::string& serverName, const std::string& user,
                                       const std::string& password)
{
    return JXDBLoader::openDatabase(libraryPath().c_str(), JXDBLoader::NamesEntry, serverName.c_str(), user.c_str(),
                                    password.c_str(), "");
}

JXDBDatabase OracleServer::database()
{
    return databaseFor(alias_, User, Password);
}

JXDBDatabase OracleServer::databaseWithPassword(const std::string& password)
{
    // The user stays the same and just the password varies, so a logon that fails does so for the
    // password.
    return databaseFor(alias_, User, password);
}

ServerRows OracleServer::query(const std::string& sql)
{
    // Runs on the server's directory as the first user, without a logon through the library, so
    // the library under test has no part in the answer.
    oci7test::QueryResult result = oci7test::query(serverDir_, User, sql);
    // A failed query throws and does not return empty rows, which a test could take for an empty
    // table.
    if (result.rc != 0)
        throw std::runtime_error("server query failed: " + result.error + " in " + sql);
    return result.rows;
}

std::vector<std::string> OracleServer::statements()
{
    std::vector<std::string> sql;
    // The journal holds other calls too; only oparse carries a statement's text. An empty result
    // therefore means that no SQL was parsed, even if calls such as a logon were made.
    for (const oci7test::JournalEntry& entry : oci7test::journal())
        if (entry.call == "oparse")
            sql.push_back(entry.text);
    return sql;
}

void OracleServer::clearJournal()
{
    oci7test::clearJournal();
}

void OracleServer::setRowsPerFetch(const JXDBConnection& connection, unsigned rows)
{
    // Three columns (28 bytes each of bookkeeping) of 4 + 4, 40 + 4 and 7 + 4 bytes a row.
    // The handle is the Oracle library's: this backend loaded it.
    auto* handle = static_cast<JXDBOracleSystemHandle*>(connection.systemHandle());
    // The size is in bytes: 84 for the three columns and 63 for each row, so 10 rows give 84 + 630
    // = 714. The sum fits just the three-column shape described above. Without a system handle the
    // call changes nothing.
    if (handle)
        handle->fetchSize(3 * 28 + rows * (8 + 44 + 11));
}

namespace {

// A logon of its own with one cursor, closed with the object.
class DirectSession {
public:
    DirectSession(const std::string& alias, const char* user, const char* password)
    {
        // An empty alias gives the bare user name, as in SCOTT, and any other alias is appended,
        // as in SCOTT@alias.
        std::string uid = alias.empty() ? std::string(user) : std::string(user) + "@" + alias;
        if (olog(&lda_, hda_, reinterpret_cast<const text*>(uid.c_str()), -1,
                 reinterpret_cast<const text*>(password), -1, nullptr, -1, 0) != 0)
            throw std::runtime_error("direct logon failed: " + std::to_string(lda_.rc));
        loggedOn_ = true;
        if (oopen(&cda_, &lda_, nullptr, -1, -1, nullptr, -1) != 0)
            throw std::runtime_error("direct cursor failed: " + std::to_string(lda_.rc));
        open_ = true;
    }
    ~DirectSession()
    {
        // The cursor was opened on the logon, so it is closed before the logon ends.
        if (open_)
            oclose(&cda_);
        if (loggedOn_)
            ologof(&lda_);
    }
    // A copy would close the same cursor and end the same logon a second time.
    DirectSession(const DirectSession&) = delete;
    DirectSession& operator=(const DirectSession&) = delete;

    // Parses the statement, describes its columns to learn how many there are, binds one text
    // buffer to each, then executes and fetches row by row into those same buffers.
    ServerRows query(const std::string& sql)
    {
        if (oparse(&cda_, reinterpret_cast<const text*>(sql.c_str()), -1, 0, 2) != 0)
            throw std::runtime_error(error("parse", sql));
        // The size of each column's buffer, including the terminating zero that SQLT_STR writes.
        const int width = 4001;
        std::vector<std::vector<char>> values;
        std::vector<sb2> indicators;
        // The columns are counted by describing positions from 1 until one fails. For a query of
        // two columns, 1 and 2 succeed and 3 ends the loop, leaving two buffers.
        for (int position = 1;; ++position) {
            if (odescr(&cda_, position, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
                break;
            values.emplace_back(width);
        }
        // Sized before the loop below hands out the addresses of its elements; growing the vector
        // afterwards could move them and leave the cursor with dangling pointers.
        indicators.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            odefin(&cda_, static_cast<sword>(i + 1), reinterpret_cast<ub1*>(values[i].data()), width, SQLT_STR, -1,
                   &indicators[i], nullptr, -1, -1, nullptr, nullptr);
        ServerRows rows;
        // Executes and fetches the first row in one call; the loop then asks for one more row at a
        // time.
        sword rc = oexfet(&cda_, 1, 0, 0);
        while (rc == 0) {
            std::vector<std::optional<std::string>> row;
            // An indicator of -1 marks NULL. The text is copied out at once, because the next
            // fetch overwrites the buffers.
            for (size_t i = 0; i < values.size(); ++i)
                row.push_back(indicators[i] == -1 ? std::nullopt : std::optional<std::string>(values[i].data()));
            rows.push_back(row);
            rc = ofen(&cda_, 1);
        }
        // The loop ends on any failure, and running out of rows is the one expected. A query
        // without rows comes here straight from the first fetch and returns an empty list.
        if (cda_.rc != OCI7_NO_DATA_FOUND)
            throw std::runtime_error(error("fetch", sql));
        return rows;
    }

private:
    std::string error(const char* step, const std::string& sql)
    {
        return std::string("direct ") + step + " failed with " + std::to_string(cda_.rc) + " in " + sql;
    }

    cda_def lda_{};
    cda_def cda_{};
    // The logon keeps using this area until it is ended, so it has to live as long as lda_.
    ub1 hda_[OCI7_HDA_SIZE] = {};
    bool loggedOn_ = false;
    bool open_ = false;
};

// Doubles each single quote so that the text stays one SQL literal: O'Brien becomes 'O''Brien'.
std::string literal(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

ServerRows OracleServer::serverQuery(const std::string& sql)
{
    // Each call logs on afresh and logs off when the query returns or throws.
    DirectSession session(alias_, User, Password);
    return session.query(sql);
}

std::string OracleServer::catalogKind(const std::string& name)
{
    ServerRows rows = serverQuery("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = " + literal(User) +
                                  " AND OBJECT_NAME = " + literal(name));
    // A name without an object gives an empty string. The name is compared exactly, so it must be
    // in the case the catalog keeps.
    return rows.empty() ? std::string() : rows[0][0].value_or("");
}

std::vector<std::string> OracleServer::indexes(const std::string& table)
{
    // The server keeps an index as an index of the table's storage, under the name it was given.
    std::vector<std::string> out;
    // In SQLite, origin 'c' picks the indexes made by CREATE INDEX and leaves out those that back
    // a primary key or a unique constraint.
    for (const auto& index : query("SELECT name, \"unique\" FROM pragma_index_list(" + literal(table) +
                                   ") WHERE origin = 'c' ORDER BY name")) {
        std::string name = index[0].value_or("");
        std::string text = name + (index[1].value_or("0") == "1" ? " UNIQUE(" : "(");
        // Ordered by seqno, the column's place in the index, so an index on NAME and then ID reads
        // "(NAME,ID)", with " UNIQUE" before the bracket if it is unique.
        ServerRows columns = query("SELECT name FROM pragma_index_info(" + literal(name) + ") ORDER BY seqno");
        for (size_t i = 0; i < columns.size(); ++i)
            text += (i ? "," : "") + columns[i][0].value_or("");
        out.push_back(text + ")");
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> OracleServer::privileges(const std::string& table)
{
    std::vector<std::string> out;
    // A grant on the whole table reads like "ADAMS SELECT" and one on a column like "ADAMS
    // UPDATE(NAME)". Sorting afterwards makes the result independent of the order in which they
    // were granted.
    for (const oci7test::Grant& grant : oci7test::grants(serverDir_, User))
        if (grant.object == table)
            out.push_back(grant.grantee + " " + grant.privilege + (grant.column.empty() ? "" : "(" + grant.column + ")"));
    std::sort(out.begin(), out.end());
    return out;
}

std::string OracleServer::otherUser()
{
    if (!otherUserMade_) {
        if (oci7test::createUser(serverDir_, OtherUser, OtherPassword) != 0)
            throw std::runtime_error("cannot make the user " + std::string(OtherUser));
        // Set only after the user was made, so a failed attempt is not taken for a finished one.
        otherUserMade_ = true;
    }
    return OtherUser;
}

JXDBDatabase OracleServer::otherDatabase()
{
    // Calling otherUser() for the argument makes the user before the database object is opened for
    // it.
    return databaseFor(alias_, otherUser(), OtherPassword);
}

std::string OracleServer::otherUsersTable(const std::string& table)
{
    return otherUser() + "." + table;
}

namespace {

// The scenarios' procedures in PL/SQL.
std::shared_ptr<const ProcedureKit> oracleProcedures()
{
    auto kit = std::make_shared<ProcedureKit>();
    const unsigned char bytes[] = {0x00, 0x7f, 0xff};
    // The two values of each kind differ, so a parameter that kept its own value can be told from
    // one that was swapped.
    kit->kinds = {
        {"INTEGER", JXDBValue::makeLong(7), JXDBValue::makeLong(-12)},
        {"NUMBER", JXDBValue(2.5), JXDBValue(-0.125)},
        {"VARCHAR2", JXDBValue("alpha"), JXDBValue("O'Brien")},
        {"DATE", JXDBValue(JXDBDateTime(2001, 2, 3, 4, 5, 6)), JXDBValue(JXDBDateTime(1999, 12, 31, 23, 59, 58))},
        {"RAW", JXDBValue(JXDBBlob(bytes, sizeof bytes)), JXDBValue(JXDBBlob("A", 1))},
    };
    // A lambda without captures, because the kit holds a plain function pointer. B is assigned
    // before C; the other order would overwrite C first and give B the value of A.
    kit->swapProcedure = [](const std::string& name, const std::string& type) {
        return "CREATE PROCEDURE " + name + " (A IN " + type + ", B OUT " + type + ", C IN OUT " + type +
               ") AS\nBEGIN\n  B := C;\n  C := A;\nEND;";
    };
    kit->twice = "CREATE FUNCTION TWICE (X IN INTEGER) RETURN INTEGER AS\nBEGIN\n  RETURN X * 2;\nEND;";
    kit->twoSets = "CREATE PROCEDURE TWO_SETS (N IN INTEGER, FIRST_ROWS OUT SYS_REFCURSOR, OTHER_ROWS OUT "
                   "SYS_REFCURSOR) AS\nBEGIN\n"
                   "  OPEN FIRST_ROWS FOR SELECT ID, NAME FROM T WHERE ID <= N ORDER BY ID;\n"
                   "  OPEN OTHER_ROWS FOR SELECT ID, BORN FROM T WHERE ID > N ORDER BY ID;\nEND;";
    // The factor 10 keeps the two arguments apart in the result: 15 can be read as A = 1 and B =
    // 5.
    kit->defaults = "CREATE PROCEDURE DEFAULTS (A IN INTEGER DEFAULT 1, B IN INTEGER DEFAULT 2, C OUT INTEGER) "
                    "AS\nBEGIN\n  C := A * 10 + B;\nEND;";
    kit->leftOutTakesDefault = true;
    kit->logged = "CREATE PROCEDURE LOGGED (A IN INTEGER) AS\nBEGIN\n  INSERT INTO CALLS (ID) VALUES (A);\nEND;";
    // A loop is PL/SQL the server keeps but cannot run: the object is invalid.
    kit->broken = {"CREATE PROCEDURE BROKEN AS\nBEGIN\n  LOOP\n    NULL;\n  END LOOP;\nEND;"};
    // PLS-00905 / PLS-00201 inside ORA-06550: the block does not compile.
    kit->brokenError = 6550;
    kit->unknownError = 6550;
    kit->parameterName = [](const std::string& name) { return name; };
    kit->describesDirections = true;
    // ALL_SOURCE keeps the text from PROCEDURE or FUNCTION on.
    kit->sourceText = [](const std::string& create) { return create.substr(create.find(' ') + 1); };
    return kit;
}

}  // namespace

AccessBackend oracleBackend()
{
    // The members are filled by position, so their order must match the declaration of
    // AccessBackend. The lambda makes a new server on each call, and the qualifier "SCOTT."
    // carries its dot so that a table name can simply follow it.
    AccessBackend backend{"Oracle",
                          []() -> std::unique_ptr<AccessServer> { return std::make_unique<OracleServer>(); },
                          1017,
                          942,
                          {std::string(OracleServer::User) + "."},
                          OracleServer::libraryPath(),
                          JXDBLoader::NamesEntry};
    backend.refusesPositionsOtherThanNext = true;
    // ORA-01002 fetch out of sequence: a commit closes the cursors that lock rows.
    backend.fetchAfterCommitError = 1002;
    backend.hasSynonyms = true;
    backend.synonymStatement = [](const std::string& name, const std::string& target) {
        return "CREATE SYNONYM " + name + " FOR " + target;
    };
    backend.objectOwner = OracleServer::User;
    backend.systemTable = "DUAL";
    // A backend that has a kit gets the procedure scenarios run; without one their fixture skips
    // them.
    backend.procedures = oracleProcedures();
    return backend;
}
