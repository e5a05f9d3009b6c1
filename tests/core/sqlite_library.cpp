/*
 * Runs the core's SQL on a real SQLite file and wraps that in a fixture for tests. A statement
 * enters through executeSql, which logs it and builds a result that prepares it. If it yields no
 * columns it is run at once; otherwise the result hands out one table, whose reader steps through
 * the rows. Result, table and reader share the prepared statement, and SQLite failures are turned
 * into ServerError statuses. Cursors and stored procedures are answered with null.
 */
#include "sqlite_library.h"

#include <cstdlib>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "JXDBReader.h"
#include "JXDBReaderImp.h"
#include "JXDBResult.h"
#include "JXDBShiftableRow.h"
#include "JXDBTable.h"
#include "JXDBResultImp.h"
#include "JXDBResultTableImp.h"
#include "JXDBDatabaseTableImp.h"
#include "JXDBSelectorImp.h"
#include "JXDBSystemHandle.h"
#include "JXMessage.h"
#include "test_books.h"

namespace {

// The last holder finalizes the statement, so a reader can outlive its result. The step position
// is shared too: two readers of one result would take rows from each other.
typedef std::shared_ptr<sqlite3_stmt> Statement;

// Owns the SQLite connection. sqlite3_open can leave a handle behind even when it fails, so the
// destructor goes by the pointer and not by the success of the open.
class SqliteHandle : public JXDBSystemHandle {
public:
    sqlite3* db = nullptr;
    ~SqliteHandle() override
    {
        if (db)
            sqlite3_close(db);
    }
};

// Must be called right after the failing call, because SQLite keeps only the latest error of a
// connection and the next call may replace it.
void serverError(JXDBStatus& status, sqlite3* db)
{
    status.setError(JXDBStatus::ServerError, 0, JXMessage(JXDB_SERVERERROR, sqlite3_errmsg(db)), sqlite3_errcode(db),
                    0);
}

class SqliteConnectionImp : public JXDBConnectionImp {
public:
    SqliteConnectionImp(SqliteDatabaseImp* database) : JXDBConnectionImp(database, *database, database->autoCommit()),
                                                       path_(database->path) {}
    JXDBStatus open() override
    {
        if (sqlite3_open(path_.c_str(), &handle_.db) != SQLITE_OK)
            serverError(*this, handle_.db);
        return *this;
    }
    // The handle stays open here; it is closed when this object and its handle_ member are
    // destroyed.
    JXDBStatus close() override { return *this; }
    JXDBStatus beginTransaction(const JXDBConnection&) override { return exec("BEGIN"); }
    JXDBStatus commitTransaction(const JXDBConnection&) override { return exec("COMMIT"); }
    JXDBStatus rollbackTransaction(const JXDBConnection&) override { return exec("ROLLBACK"); }
    // SQLite leaves autocommit mode from BEGIN until COMMIT or ROLLBACK, so the flag is the
    // opposite of the answer. The handle is tested first since it is null before open.
    int inTransaction() const override { return handle_.db && !sqlite3_get_autocommit(handle_.db); }
    JXDBConnection::IsolationType isolation(const JXDBConnection&) const override
    {
        return JXDBConnection::UnknownIsolation;
    }
    JXDBSystemHandle* systemHandle() override { return &handle_; }

private:
    JXDBStatus exec(const char* sql)
    {
        // Works on a copy of the status, so a failed BEGIN or COMMIT is reported to the caller
        // without making the connection itself invalid.
        JXDBStatus status = *this;
        if (sqlite3_exec(handle_.db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            serverError(status, handle_.db);
        return status;
    }
    std::string path_;
    SqliteHandle handle_;
};

// Goes by what the cell holds, since SQLite lets a value differ from its column's declared type.
// The declared type is used just for nulls, which hold no type of their own.
JXDBValue columnValue(sqlite3_stmt* statement, int i, JXDBValue::ValueType declared)
{
    switch (sqlite3_column_type(statement, i)) {
    case SQLITE_INTEGER:
        return JXDBValue(static_cast<int>(sqlite3_column_int64(statement, i)));
    case SQLITE_FLOAT:
        return JXDBValue(sqlite3_column_double(statement, i));
    case SQLITE_TEXT:
        // The byte count is passed along so that text with a zero byte inside is not cut short.
        return JXDBValue(JXCString(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                   static_cast<size_t>(sqlite3_column_bytes(statement, i))));
    case SQLITE_BLOB:
        return JXDBValue(JXDBBlob(sqlite3_column_blob(statement, i), static_cast<unsigned>(sqlite3_column_bytes(statement, i))));
    default:
        return JXDBValue(declared);
    }
}

// Looks for fragments of the declared type, so varchar(20) becomes String through CHAR. SQLite
// gives no declared type for an expression such as COUNT(id); that null pointer ends as NoType.
JXDBValue::ValueType declaredType(const char* declared)
{
    std::string type = declared ? declared : "";
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : type)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // The order decides mixed names: a type containing both INT and CHAR is an Int.
    if (type.find("INT") != std::string::npos)
        return JXDBValue::Int;
    if (type.find("CHAR") != std::string::npos || type.find("TEXT") != std::string::npos)
        return JXDBValue::String;
    if (type.find("REAL") != std::string::npos || type.find("DOUB") != std::string::npos)
        return JXDBValue::Double;
    if (type.find("BLOB") != std::string::npos)
        return JXDBValue::Blob;
    return JXDBValue::NoType;
}

class SqliteReaderImp : public JXDBReaderImp {
public:
    SqliteReaderImp(const JXDBTable& table, const JXDBConnection& connection, const JXDBStatus& status, Statement statement)
        : JXDBReaderImp(table, connection, status), statement_(std::move(statement)), schema_(table.schema()) {}
    // Returns 1 with a row shifted in and 0 otherwise. The status then tells the normal end,
    // EndOfFetch, from a server error.
    int fetchRow(JXDBShiftableRow* row) override
    {
        int rc = sqlite3_step(statement_.get());
        if (rc == SQLITE_ROW) {
            // Column i of the statement must match entry i of the schema, which holds because the
            // result table adds its columns in statement order.
            for (int i = 0; i < sqlite3_column_count(statement_.get()); ++i)
                row->shiftIn(columnValue(statement_.get(), i, schema_[static_cast<unsigned>(i)].type()));
            return 1;
        }
        if (rc == SQLITE_DONE)
            changeError(EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
        else
            serverError(*this, sqlite3_db_handle(statement_.get()));
        return 0;
    }

private:
    Statement statement_;
    JXDBSchema schema_;
};

class SqliteResultTableImp : public JXDBResultTableImp {
public:
    SqliteResultTableImp(const JXDBConnection& connection, const JXDBStatus& status, Statement statement)
        : JXDBResultTableImp(connection, "", status), statement_(std::move(statement))
    {
        // Names and declared types are known once the statement is prepared, so the schema is
        // complete before any row is fetched.
        for (int i = 0; i < sqlite3_column_count(statement_.get()); ++i)
            addAColumn(sqlite3_column_name(statement_.get(), i),
                       declaredType(sqlite3_column_decltype(statement_.get(), i)), 0, 0, 0, 0, 1,
                       JXDBColumn::NoParamType);
    }
    JXDBReaderImp* readerImp(const JXDBTable& table) const override
    {
        return new SqliteReaderImp(table, connection(), *this, statement_);
    }

private:
    Statement statement_;
};

class SqliteResultImp : public JXDBResultImp {
public:
    SqliteResultImp(const JXDBConnection& connection, const JXDBStatus& status, const JXCString& sql)
        : JXDBResultImp(connection, status)
    {
        SqliteHandle* handle = static_cast<SqliteHandle*>(connection.systemHandle());
        sqlite3_stmt* raw = nullptr;
        // Text without a statement, such as a lone comment, prepares with SQLITE_OK but leaves raw
        // null, hence the second test.
        if (sqlite3_prepare_v2(handle->db, sql.data(), -1, &raw, nullptr) != SQLITE_OK || !raw) {
            serverError(*this, handle->db);
            sqlite3_finalize(raw);
            return;
        }
        statement_ = Statement(raw, sqlite3_finalize);
        // No columns means no reader will ever step this statement, so it is run here. A SELECT is
        // left unstepped, and errors in its rows appear while reading.
        if (sqlite3_column_count(raw) == 0) {
            if (sqlite3_step(raw) != SQLITE_DONE)
                serverError(*this, handle->db);
            rows_ = sqlite3_changes(handle->db);
            tables_ = 0;
        }
    }
    // Hands out the table once: tables_ goes from 1 to 0, and later calls get null, as do failed
    // statements and those without columns.
    JXDBTableImp* tableImp() override
    {
        if (!isValid() || tables_ == 0)
            return nullptr;
        --tables_;
        return new SqliteResultTableImp(connection(), *this, statement_);
    }
    // Stays -1 for a SELECT, whose rows are not counted in advance.
    long rowCount() override { return isValid() ? rows_ : -1; }

private:
    Statement statement_;
    long rows_ = -1;
    int tables_ = 1;
};

// Knows its columns once exists() has asked the server.
class SqliteTableImp : public JXDBDatabaseTableImp {
public:
    SqliteTableImp(const JXDBDatabase& db, const JXCString& name, const JXDBStatus& status)
        : JXDBDatabaseTableImp(db, name, status) {}
    int exists(const JXDBConnection& connection, int force) override
    {
        if (exists_ && !force)
            return 1;
        // A forced call asks again, and without this the columns would be added a second time.
        schema_.clear();
        // SQLite answers with one row per column and with no rows for an unknown table, so an
        // empty schema means the table does not exist.
        JXDBResult result = database().executeSql(JXCString("PRAGMA table_info(") + name() + ")", connection);
        JXDBReader reader = result.table().reader(connection);
        while (reader()) {
            int cid = 0;
            JXCString column, type;
            // The first three fields are the column's number, name and type. The number is read
            // just to get past it.
            reader >> cid >> column >> type;
            schema_.appendColumn(column, declaredType(type.data()), 0, 0, 0, 0, 1, JXDBColumn::NoParamType);
        }
        exists_ = schema_.entries() > 0;
        return exists_;
    }
};

} // namespace

SqliteDatabaseImp::SqliteDatabaseImp(const std::string& file)
    : JXDBDatabaseImp("SQLITE", "", "", "", file.c_str(), JXDBStatus(), 1), path(file)
{
}

const JXDBPhraseBook& SqliteDatabaseImp::phraseBook() const { return sqliteTestBook(); }
JXCString SqliteDatabaseImp::version() const { return "sqlite test library"; }

JXDBConnectionImp* SqliteDatabaseImp::connectionImp(JXDBDatabaseImp*) { return new SqliteConnectionImp(this); }

JXDBTableImp* SqliteDatabaseImp::tableImp(const JXDBDatabase& database, const JXCString& name)
{
    return new SqliteTableImp(database, name, *this);
}

JXDBSelectorImp* SqliteDatabaseImp::selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
{
    return new JXDBSelectorImp(database, criterion);
}

JXDBCursorImp* SqliteDatabaseImp::cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                                            const JXDBConnection&)
{
    return nullptr;
}

JXDBCursorImp* SqliteDatabaseImp::cursorImp(JXDBCursor::CursorType, JXDBCursor::CursorAccess, const JXCString&,
                                            const JXDBSchema&, const JXDBConnection&)
{
    return nullptr;
}

JXDBStoredProcImp* SqliteDatabaseImp::storedProcImp(const JXDBDatabase&, const JXCString&, const JXDBStatus&,
                                                    const JXDBConnection&)
{
    return nullptr;
}

JXDBResultImp* SqliteDatabaseImp::executeSql(const JXCString& sql, const JXDBConnection& connection)
{
    // Logged before the connection is checked, so a statement refused for a bad connection is in
    // the list too. Tests use the list's length to show that nothing was sent.
    statements.push_back(sql.str());
    if (!connection.isValid())
        return new JXDBResultImp(connection, connection.status());
    return new SqliteResultImp(connection, *this, sql);
}

SqliteFixture::SqliteFixture()
{
    // A writable array, because mkdtemp replaces the X characters in place. Each fixture thus gets
    // a directory of its own, and tests running side by side do not meet.
    char pattern[] = "/tmp/core-sql-XXXXXX";
    const char* made = mkdtemp(pattern);
    // The ASSERT macros return from the function and cannot be used in a constructor, so a failure
    // is recorded and the code goes on.
    EXPECT_NE(made, nullptr);
    directory_ = made ? made : "";
    imp = new SqliteDatabaseImp(directory_ + "/test.db");
    db = JXDBDatabase(imp);
    connection = db.connection();
    EXPECT_TRUE(connection.isValid()) << connection.status().message().data();
}

SqliteFixture::~SqliteFixture()
{
    // Connection and database are let go by hand, since members are destroyed only after this body
    // and the file would otherwise be removed while still held. The file goes before the
    // directory, as rmdir takes only an empty one.
    connection = JXDBConnection();
    db = JXDBDatabase();
    unlink((directory_ + "/test.db").c_str());
    rmdir(directory_.c_str());
}

void SqliteFixture::run(const char* sql)
{
    JXDBResult result = db.executeSql(sql, connection);
    EXPECT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
}

// Takes SQL as plain text and bypasses the selectors, so tests can check what an inserter, updater
// or deleter did without relying on the core to write the query.
std::vector<std::string> SqliteFixture::rows(const char* sql)
{
    std::vector<std::string> out;
    JXDBResult result = db.executeSql(sql, connection);
    EXPECT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
    JXDBReader reader = result.table().reader(connection);
    while (reader()) {
        std::string line;
        JXDBShiftableRow* row = reader.currentRow();
        for (unsigned i = 0; i < row->entries(); ++i) {
            if (i)
                line += "|";
            line += row->value(i).isNull() ? "NULL" : row->value(i).asString().str();
        }
        out.push_back(line);
    }
    return out;
}
