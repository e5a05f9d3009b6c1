/*
 * Looks up a table, view or synonym in Oracle's catalog and writes and runs the DDL for it. A
 * look-up goes from exists() to getSchema(), which asks translateSynonym() for a target when the
 * name has no columns of its own, and then calls itself on that target. The answer is left in
 * schema_, exists_ and isView_. The DDL methods check the connection and the names, put the text
 * together from the phrase book's words and pass it to run(); a failed check returns before
 * anything is sent. The remaining methods wrap a new Oracle deleter, updater or inserter in its
 * handle.
 */
#include "JXDBOracleDatabaseTableImp.h"

#include <memory>

#include "JXCollectableString.h"
#include "JXDBDeleter.h"
#include "JXDBExpr.h"
#include "JXDBInserter.h"
#include "JXDBOraFullName.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleDatabaseImp.h"
#include "JXDBOracleDeleterImp.h"
#include "JXDBOracleInserterImp.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBOracleUpdaterImp.h"
#include "JXDBOracleValue.h"
#include "JXDBReader.h"
#include "JXDBResultImp.h"
#include "JXDBSelector.h"
#include "JXDBSqlName.h"
#include "JXDBUpdater.h"
#include "JXMessage.h"
#include "JXSet.h"

namespace {

typedef JXDBPhraseBook Book;

// The object privileges the server grants on tables and views.
const char* const objectPrivileges[] = {"SELECT",     "INSERT",  "UPDATE", "DELETE",         "ALTER", "INDEX",
                                        "REFERENCES", "EXECUTE", "ALL",    "ALL PRIVILEGES", nullptr};

// A text written into the statement as it stands (names and words checked before).
JXDBExpr verbatim(const JXCString& text)
{
    return JXDBExpr(JXDBValue(text), 0);
}

}  // namespace

JXDBOracleDatabaseTableImp::JXDBOracleDatabaseTableImp(const JXDBDatabase& database, const JXCString& name)
    : JXDBDatabaseTableImp(database, name)
{
}

JXDBOracleDatabaseTableImp::JXDBOracleDatabaseTableImp(const JXDBDatabase& database, const JXCString& name,
                                                       const JXDBStatus& status)
    : JXDBDatabaseTableImp(database, name, status)
{
}

JXDBOracleDatabaseTableImp::~JXDBOracleDatabaseTableImp() = default;

void JXDBOracleDatabaseTableImp::catalogFailed(const JXDBStatus& failure)
{
    setError(failure.errorCode(), failure.flag(), failure.message(), failure.vendorMessage1(),
             failure.vendorMessage2(), failure.vendorError1(), failure.vendorError2());
    // A schema built from the failure lets exists() tell a failed query from an unknown name,
    // since it writes NotFound only over a schema that is still valid.
    schema_ = JXDBSchema(failure);
}

int JXDBOracleDatabaseTableImp::exists(const JXDBConnection& connection, int force)
{
    // Only a hit is remembered: after a miss exists_ is 0, and the next call asks the catalog
    // again even without force.
    if (exists_ && !force)
        return 1;
    // Cleared before the connection is checked, so that a look-up that fails leaves no columns or
    // view flag of an earlier one behind.
    schema_ = JXDBSchema();
    exists_ = 0;
    isView_ = 0;
    JXDBOracleSystemHandle* handle = connection.isValid() ? JXDBOracleCallInterface::session(connection) : nullptr;
    if (!handle) {
        // Two cases end here: a valid connection without a session gives NotConnected, an invalid
        // one passes on its own status.
        catalogFailed(connection.isValid() ? JXDBStatus(JXMessage(JXDB_NOTCONNECTED), NotConnected)
                                           : connection.status());
        return 0;
    }
    const JXCString user = handle->userName();
    JXDBOraFullName fullName(name());
    JXCString owner = fullName.ownerName();
    if (owner.isEmpty())
        owner = user;

    JXSet visited;
    int found = 0;
    // The keys that getSchema() puts into the set are heap objects freed by clearAndDestroy(), so
    // an exception has to pass through here before it leaves.
    try {
        found = getSchema(user, owner, fullName.objectName(), JXDBConnection(connection), visited);
    } catch (...) {
        visited.clearAndDestroy();
        throw;
    }
    visited.clearAndDestroy();
    // An invalid schema_ already holds the error of a failed column query and must not be covered
    // by NotFound. A failed synonym query sets the table's status alone, so the schema says
    // NotFound in that case too.
    if (!found && schema_.isValid())
        schema_ = JXDBSchema(JXDBStatus(JXMessage(JXDB_NOTFOUND, "Table or view", name()), NotFound));
    return found;
}

// Handles one link of a synonym chain per call. The members are written only by the call that
// finds columns, so after a chain they describe the final target and not the synonym asked for.
int JXDBOracleDatabaseTableImp::getSchema(const JXCString& user, const JXCString& owner, const JXCString& object,
                                          const JXDBConnection& connection, JXSet& visited)
{
    // Both parts are folded before they become the key and the criteria: scott.emp and SCOTT.EMP
    // are then one entry in visited, and they match the catalog, which holds unquoted names in
    // upper case.
    const JXCString ownerKey = toUpper(owner), objectKey = toUpper(object);
    std::unique_ptr<JXCollectableString> key(new JXCollectableString(ownerKey + "." + objectKey));
    // insert() gives back the element the set holds, which is another pointer when an equal key
    // was there already; the unique_ptr then frees the new key. If U.A points to U.B and U.B back
    // to U.A, the third call stops here.
    if (visited.insert(key.get()) != key.get())
        return 0;  // seen before in this look-up: a synonym loop
    // The set holds the key from here on, so the unique_ptr must let go or it would be deleted
    // twice.
    key.release();

    JXDBDatabase database = connection.database();
    JXDBTable columns = database.table("ALL_TAB_COLUMNS");
    // The views are outer-joined, so the columns of a plain table still come back, with an empty
    // VIEW_NAME. An inner join would find views only.
    JXDBTable views = database.table("ALL_VIEWS");
    JXDBSelector selector = database.selector();
    // The order of this list is the order in which the reader is unpacked below; change both
    // together.
    selector << columns["COLUMN_NAME"] << columns["OWNER"] << columns["DATA_TYPE"] << columns["DATA_LENGTH"]
             << columns["DATA_PRECISION"] << columns["DATA_SCALE"] << columns["NULLABLE"] << views["VIEW_NAME"];
    // A view of the same name in another schema is not this object.
    selector.where((columns["TABLE_NAME"] == JXDBExpr(objectKey) && columns["OWNER"] == JXDBExpr(ownerKey)) &&
                   views["VIEW_NAME"].rightOuterJoin(columns["TABLE_NAME"]) &&
                   views["OWNER"].rightOuterJoin(columns["OWNER"]));
    // appendColumn() takes the columns as the rows arrive, so the rows must come in the order of
    // the table's columns.
    selector.orderBy(columns["COLUMN_ID"]);

    // The columns are gathered in a local schema, and schema_ receives them only once the query
    // has been read to its end.
    JXDBSchema found;
    int view = 0;
    JXDBReader reader = selector.reader(connection);
    while (reader()) {
        JXCString columnName, columnOwner, dataType, nullable, viewName;
        int dataLength = 0;
        // The catalog has NULL here for many columns, such as a VARCHAR2, and an int could not
        // tell that from 0.
        JXDBValue precision, scale;
        reader >> columnName >> columnOwner >> dataType >> dataLength >> precision >> scale >> nullable >> viewName;
        short nativeType = static_cast<short>(JXDBOracleValue::toOciItype(dataType));
        short typingPrecision = static_cast<short>(precision.asInt());
        short typingScale = static_cast<short>(scale.asInt());
        // FLOAT columns are floating numbers whatever scale the catalog gives them.
        if (dataType == "FLOAT")
            typingScale = -127;
        // A NULL precision or scale is stored as -1: NUMBER(8,2) keeps 8 and 2, a NUMBER declared
        // without them keeps -1 and -1. For FLOAT the -127 steers only the choice of value type;
        // the scale stored is still the catalog's.
        found.appendColumn(columnName, JXDBOracleValue::toValueType(nativeType, typingPrecision, typingScale),
                           static_cast<unsigned>(dataLength), nativeType, precision.isNull() ? -1 : precision.asInt(),
                           scale.isNull() ? -1 : scale.asInt(), nullable == "Y" ? 1 : 0, JXDBColumn::NoParamType);
        // The join pairs each column with the same view or with none, so it does not matter that
        // the last row decides.
        view = viewName.isEmpty() ? 0 : 1;
    }
    JXDBStatus read = reader.status();
    // A loop that read all rows leaves EndOfFetch in the reader; any other code means that it was
    // cut short.
    if (read.errorCode() != EndOfFetch) {
        // Columns read before a failure are no schema.
        catalogFailed(read);
        return 0;
    }
    if (found.entries() > 0) {
        schema_ = found;
        isView_ = view;
        exists_ = 1;
        return 1;
    }

    JXCString targetOwner, targetObject;
    // The user's own synonym is tried before the PUBLIC one, which is also how the server resolves
    // a name, so a private synonym hides a public one.
    int synonym = translateSynonym(user, object, targetOwner, targetObject, connection);
    if (!synonym)
        synonym = translateSynonym("PUBLIC", object, targetOwner, targetObject, connection);
    if (!synonym)
        return 0;
    // The owner changes to the target's, while user stays the connected user, under whom the next
    // link is searched again. The same visited set goes along, or a loop would never end.
    return getSchema(user, targetOwner, targetObject, JXDBConnection(connection), visited);
}

int JXDBOracleDatabaseTableImp::translateSynonym(const JXCString& owner, const JXCString& synonym,
                                                 JXCString& targetOwner, JXCString& targetObject,
                                                 const JXDBConnection& connection)
{
    JXDBDatabase database = connection.database();
    JXDBTable synonyms = database.table("ALL_SYNONYMS");
    // The names are folded here because the caller passes the object as it was given, not its
    // upper-cased key.
    JXDBSelector selector = database.selector(synonyms["SYNONYM_NAME"] == JXDBExpr(toUpper(synonym)) &&
                                              synonyms["OWNER"] == JXDBExpr(toUpper(owner)));
    selector << synonyms["TABLE_NAME"] << synonyms["TABLE_OWNER"];
    JXDBReader reader = selector.reader(connection);
    int found = 0;
    while (reader()) {
        // The object comes first and its owner second, as in the select list above.
        reader >> targetObject >> targetOwner;
        found = 1;
    }
    JXDBStatus read = reader.status();
    // Ending without a row is a plain miss and sets nothing. Another ending is kept in the table's
    // status, but the caller gets 0 in both cases and goes on with its search.
    if (!found && read.errorCode() != EndOfFetch)
        setError(read.errorCode(), read.flag(), read.message(), read.vendorMessage1(), read.vendorMessage2(),
                 read.vendorError1(), read.vendorError2());
    return found;
}

JXDBStatus JXDBOracleDatabaseTableImp::run(const JXCString& sql, const JXDBConnection& connection) const
{
    // The call layer writes into this copy, so a DDL statement that fails is reported to the
    // caller without marking the table itself as failed.
    JXDBStatus status = *this;
    // The result object is held only to be freed; the outcome is read from status.
    std::unique_ptr<JXDBResultImp> result(JXDBOracleCallInterface::executeSql(sql, connection, &status));
    return status;
}

// Fills the pattern's three slots with the privilege, the clause and the grantee. For SELECT on
// SCOTT.EMP to JONES these are SELECT, ON SCOTT.EMP and JONES; with a column list the clause
// begins with that list. The pieces go in unquoted, so each must have passed its check before the
// statement is put together.
JXDBStatus JXDBOracleDatabaseTableImp::privilege(const JXCString& statementPattern, const JXCString& privilege,
                                                 const JXDBSchema& columns, const JXCString& grantee,
                                                 const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    const Book& book = connection.database().phraseBook();
    // The pattern is a statement of its own: only the book's two are taken.
    if (statementPattern != book[Book::Grant] && statementPattern != book[Book::Revoke])
        return JXDBStatus(JXMessage(JXDB_INVALIDUSAGE, "SQL statement pattern", statementPattern), InvalidUsage);
    JXDBStatus checked = jxdbCheckSqlPrivilege(privilege, objectPrivileges);
    if (!checked.isValid())
        return checked;
    // A grantee is a single name, while the table further down may be written OWNER.OBJECT.
    checked = jxdbCheckSqlName(grantee, JXDBSimpleName);
    if (!checked.isValid())
        return checked;

    JXCString clause;
    if (!columns.isEmpty()) {
        clause = JXDBExpr::pattern("%0%1%2", verbatim(book[Book::ListOpen]), JXDBExpr(columns),
                                   verbatim(book[Book::ListClose]))
                     .asString(book, 0, &checked);
        // A column list that could not be written is reported in checked and ends the call before
        // the statement exists.
        if (!checked.isValid())
            return checked;
        clause.append(book[Book::Space]);
    }
    clause.append(book[Book::On]).append(book[Book::Space]);
    if (!jxdbAppendSqlName(clause, name(), JXDBQualifiedName, checked))
        return checked;
    JXCString statement =
        JXDBExpr::pattern(statementPattern, verbatim(privilege), verbatim(clause), verbatim(grantee)).asString(book, 0);
    return run(statement, connection);
}

JXDBStatus JXDBOracleDatabaseTableImp::createIndex(const JXCString& indexName, const JXDBSchema& columns,
                                                   const JXDBConnection& connection, int unique, int)
{
    if (!connection.isValid())
        return connection.status();
    JXDBDatabase database = connection.database();
    if (!database.isValid())
        return database.status();
    if (name().isEmpty())
        return JXDBOracleDatabaseImp::missing("Create Index", "table name");
    if (indexName.isEmpty())
        return JXDBOracleDatabaseImp::missing("Create Index", "index name");
    // A schema left by a failed look-up carries that failure, which is handed on as it is.
    if (!columns.isValid())
        return columns.status();
    if (columns.entries() == 0)
        return JXDBOracleDatabaseImp::missing("Create Index", "non-empty schema");

    const Book& book = database.phraseBook();
    JXCString sql(book[Book::Create]);
    sql.append(book[Book::Space]);
    if (unique)
        sql.append(book[Book::Unique]).append(book[Book::Space]);
    sql.append(book[Book::Index]).append(book[Book::Space]);
    // The index and the table may carry an owner, a column may not; hence the two kinds of name
    // check below.
    JXDBStatus written;
    if (!jxdbAppendSqlName(sql, indexName, JXDBQualifiedName, written))
        return written;
    sql.append(book[Book::Space]).append(book[Book::On]).append(book[Book::Space]);
    if (!jxdbAppendSqlName(sql, name(), JXDBQualifiedName, written))
        return written;
    sql.append(book[Book::ListOpen]);
    // The separator goes before each column but the first, so DEPTNO and ENAME on EMP give
    // EMP(DEPTNO,ENAME). A bad name in the middle drops the half-built text, and nothing is sent.
    for (unsigned i = 0; i < columns.entries(); ++i) {
        if (columns[i].name().isEmpty())
            return JXDBOracleDatabaseImp::missing("Create Index", "column name");
        if (i)
            sql.append(book[Book::Comma]);
        if (!jxdbAppendSqlName(sql, columns[i].name(), JXDBSimpleName, written))
            return written;
    }
    sql.append(book[Book::ListClose]);
    return run(sql, connection);
}

JXDBStatus JXDBOracleDatabaseTableImp::drop(const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (name().isEmpty())
        return JXDBOracleDatabaseImp::missing("Drop Table", "table name");
    // Checked before the catalog is asked whether it is a view.
    JXDBStatus checked = jxdbCheckSqlName(name());
    if (!checked.isValid())
        return checked;
    const Book& book = connection.database().phraseBook();
    JXCString sql(book[Book::Drop]);
    // The server refuses DROP TABLE for a view and DROP VIEW for a table, so the word has to come
    // from the catalog.
    sql.append(book[Book::Space]).append(isView(connection) ? book[Book::View] : book[Book::Table]);
    sql.append(book[Book::Space]).append(name());
    return run(sql, connection);
}

JXDBStatus JXDBOracleDatabaseTableImp::addColumn(const JXDBColumn& column, const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (name().isEmpty())
        return JXDBOracleDatabaseImp::missing("addColumn", "table name");
    const Book& book = connection.database().phraseBook();
    JXCString element;
    // The definition is written into a string of its own first, so a column that cannot be
    // expressed ends the call with its own status.
    JXDBStatus status = JXDBOracleDatabaseImp::appendElement(column, book, element);
    if (!status.isValid())
        return status;
    status = jxdbCheckSqlName(name());
    if (!status.isValid())
        return status;
    JXCString statement =
        JXDBExpr(Book::AlterTableAdd, verbatim(name()), verbatim(element)).asString(book, 0);
    return run(statement, connection);
}

JXDBStatus JXDBOracleDatabaseTableImp::dropColumn(const JXDBColumn&, const JXDBConnection&)
{
    return JXDBStatus(JXMessage(JXDB_NOTSUPPORTED, "dropColumn", "ORACLE"), NotSupported);
}

// The table's name is not used: in Oracle an index is dropped by its own name, so name() may even
// be empty here.
JXDBStatus JXDBOracleDatabaseTableImp::dropIndex(const JXCString& indexName, const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (indexName.isEmpty())
        return JXDBOracleDatabaseImp::missing("Drop Index", "index name");
    const Book& book = connection.database().phraseBook();
    JXCString sql(book[Book::Drop]);
    sql.append(book[Book::Space]).append(book[Book::Index]).append(book[Book::Space]);
    JXDBStatus written;
    if (!jxdbAppendSqlName(sql, indexName, JXDBQualifiedName, written))
        return written;
    return run(sql, connection);
}

// With no criterion a DELETE takes every row of the table.
JXDBDeleter JXDBOracleDatabaseTableImp::deleter(const JXDBTable& table) const
{
    return JXDBDeleter(new JXDBOracleDeleterImp(table));
}

JXDBDeleter JXDBOracleDatabaseTableImp::deleter(const JXDBTable& table, const JXDBCriterion& criterion) const
{
    return JXDBDeleter(new JXDBOracleDeleterImp(table, criterion));
}

JXDBUpdater JXDBOracleDatabaseTableImp::updater(const JXDBTable& table) const
{
    return JXDBUpdater(new JXDBOracleUpdaterImp(table));
}

JXDBUpdater JXDBOracleDatabaseTableImp::updater(const JXDBTable& table, const JXDBCriterion& criterion) const
{
    return JXDBUpdater(new JXDBOracleUpdaterImp(table, criterion));
}

JXDBInserter JXDBOracleDatabaseTableImp::inserter(const JXDBTable& table) const
{
    return JXDBInserter(new JXDBOracleInserterImp(table));
}

// The rows come from the query instead of from values, so one statement can insert many.
JXDBInserter JXDBOracleDatabaseTableImp::inserter(const JXDBTable& table, const JXDBSelector& selector) const
{
    return JXDBInserter(new JXDBOracleInserterImp(table, selector));
}

JXDBInserter JXDBOracleDatabaseTableImp::inserter(const JXDBTable& table, const JXDBCompoundSelector& selector) const
{
    return JXDBInserter(new JXDBOracleInserterImp(table, selector));
}

// Naming the columns lets a statement fill some of them; the server gives the others their default
// or NULL.
JXDBInserter JXDBOracleDatabaseTableImp::inserter(const JXDBTable& table, const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBOracleInserterImp(table, columns));
}

JXDBInserter JXDBOracleDatabaseTableImp::inserter(const JXDBTable& table, const JXDBSelector& selector,
                                                  const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBOracleInserterImp(table, selector, columns));
}

JXDBInserter JXDBOracleDatabaseTableImp::inserter(const JXDBTable& table, const JXDBCompoundSelector& selector,
                                                  const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBOracleInserterImp(table, selector, columns));
}
