/*
 * Holds the name, database and cached schema of a table and supplies the general behaviour behind
 * JXDBTable. Column lookups and existence are answered from the cached schema without asking the
 * server. Cursors are opened by composing a SELECT with the database's phrase book, where the
 * table name must pass jxdbAppendSqlName before the text is used. Operations without a general
 * form, such as adding a column or dropping the table, return a NotSupported status.
 */
#include "JXDBTableImp.h"

#include "JXDBCompoundSelector.h"
#include "JXDBCursorImp.h"
#include "JXDBDatabaseImp.h"
#include "JXDBDeleter.h"
#include "JXDBDeleterImp.h"
#include "JXDBExpr.h"
#include "JXDBInserter.h"
#include "JXDBInserterImp.h"
#include "JXDBReader.h"
#include "JXDBReaderImp.h"
#include "JXDBSelector.h"
#include "JXDBSqlName.h"
#include "JXDBSqlText.h"
#include "JXDBUpdater.h"
#include "JXDBUpdaterImp.h"
#include "JXMessage.h"

JXDBTableImp::JXDBTableImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status)
    : JXDBStatus(status), database_(database), name_(name)
{
}

JXDBTableImp::~JXDBTableImp() = default;

JXDBColumn JXDBTableImp::column(unsigned i) const
{
    // Works on a copy, so the table name is stamped on the result and the schema stays as it is.
    JXDBColumn column = schema_[i];
    column.setTableName(name_);
    return column;
}

JXDBColumn JXDBTableImp::column(const JXCString& name) const
{
    // Column names are matched exactly unless the caller asks for another comparison.
    return column(name, JXCString::exact);
}

JXDBColumn JXDBTableImp::column(const JXCString& name, JXCString::caseCompare cmp) const
{
    int i = schema_.index(name, cmp);
    // An unknown name is no error: the caller gets a fresh column with that name and this table's
    // name, which lets SQL be built before the schema is known. Use index() to find out whether
    // the column is there.
    JXDBColumn column = i >= 0 ? schema_[static_cast<unsigned>(i)] : JXDBColumn(name);
    column.setTableName(name_);
    return column;
}

int JXDBTableImp::index(const JXCString& name) const { return schema_.index(name); }
int JXDBTableImp::index(const JXCString& name, JXCString::caseCompare cmp) const { return schema_.index(name, cmp); }
// Only the column's name is compared, so a column of another table matches if the names agree.
int JXDBTableImp::index(const JXDBColumn& column) const { return schema_.index(column.name()); }
unsigned JXDBTableImp::numberOfColumns() const { return schema_.entries(); }
JXDBDatabase JXDBTableImp::database() const { return database_; }
JXCString JXDBTableImp::name() const { return name_; }
JXCString JXDBTableImp::tag() const { return tag_; }
JXDBSchema JXDBTableImp::schema() { return schema_; }
// Changes the name used in later SQL and in returned columns; no statement is sent and the cached
// schema stays.
void JXDBTableImp::name(const JXCString& name) { name_ = name; }

int JXDBTableImp::existsAllocateConnection(int force)
{
    return exists(database_.connection(), force);
}

int JXDBTableImp::exists(const JXDBConnection&, int)
{
    // Connection and force are ignored here: a table counts as existing once its cached schema has
    // at least one column.
    return schema_.entries() > 0 ? 1 : 0;
}

int JXDBTableImp::isViewAllocateConnection()
{
    return isView(database_.connection());
}

int JXDBTableImp::isView(const JXDBConnection&) { return 0; }

JXDBStatus JXDBTableImp::notSupported(const char* operation) const
{
    // Names both the operation and the server type, so the message shows which combination was
    // refused. The status is returned to the caller and not recorded in the table.
    return JXDBStatus(JXMessage(JXDB_NOTSUPPORTED, operation, database_.serverType()), NotSupported);
}

JXDBStatus JXDBTableImp::addColumn(const JXDBColumn&, const JXDBConnection&) { return notSupported("addColumn"); }
JXDBStatus JXDBTableImp::dropColumn(const JXDBColumn&, const JXDBConnection&) { return notSupported("dropColumn"); }

JXDBStatus JXDBTableImp::privilege(const JXCString&, const JXCString&, const JXDBSchema&, const JXCString&,
                                   const JXDBConnection&)
{
    return notSupported("privilege");
}

JXDBStatus JXDBTableImp::createIndex(const JXCString&, const JXDBSchema&, const JXDBConnection&, int, int)
{
    return notSupported("createIndex");
}

JXDBStatus JXDBTableImp::drop(const JXDBConnection&) { return notSupported("drop"); }
JXDBStatus JXDBTableImp::dropIndex(const JXCString&, const JXDBConnection&) { return notSupported("dropIndex"); }

JXDBDeleter JXDBTableImp::deleter(const JXDBTable& table) const
{
    // The new implementation is handed straight to the handle; nothing here keeps a pointer to it.
    return JXDBDeleter(new JXDBDeleterImp(table));
}

JXDBDeleter JXDBTableImp::deleter(const JXDBTable& table, const JXDBCriterion& criterion) const
{
    return JXDBDeleter(new JXDBDeleterImp(table, criterion));
}

JXDBUpdater JXDBTableImp::updater(const JXDBTable& table) const
{
    return JXDBUpdater(new JXDBUpdaterImp(table));
}

JXDBUpdater JXDBTableImp::updater(const JXDBTable& table, const JXDBCriterion& criterion) const
{
    return JXDBUpdater(new JXDBUpdaterImp(table, criterion));
}

JXDBInserter JXDBTableImp::inserter(const JXDBTable& table) const
{
    // The overloads differ only in the JXDBInserterImp constructor they choose.
    return JXDBInserter(new JXDBInserterImp(table));
}

JXDBInserter JXDBTableImp::inserter(const JXDBTable& table, const JXDBSelector& selector) const
{
    return JXDBInserter(new JXDBInserterImp(table, selector));
}

JXDBInserter JXDBTableImp::inserter(const JXDBTable& table, const JXDBCompoundSelector& selector) const
{
    return JXDBInserter(new JXDBInserterImp(table, selector));
}

JXDBInserter JXDBTableImp::inserter(const JXDBTable& table, const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBInserterImp(table, columns));
}

JXDBInserter JXDBTableImp::inserter(const JXDBTable& table, const JXDBSelector& selector,
                                    const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBInserterImp(table, selector, columns));
}

JXDBInserter JXDBTableImp::inserter(const JXDBTable& table, const JXDBCompoundSelector& selector,
                                    const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBInserterImp(table, selector, columns));
}

JXDBReader JXDBTableImp::readerNoConnection(const JXDBTable& table)
{
    return reader(table, database_.connection());
}

JXDBReader JXDBTableImp::reader(const JXDBTable& table, const JXDBConnection& connection)
{
    // Tested first, so that a bad connection is reported with its own status and not as an
    // unsupported reader.
    if (!connection.isValid())
        return JXDBReader(connection.status());
    JXDBReaderImp* imp = readerImp(table);
    return imp ? JXDBReader(imp) : JXDBReader(notSupported("reader"));
}

JXDBReaderImp* JXDBTableImp::readerImp(const JXDBTable&) const
{
    // There is no general reader; a null result makes reader() answer NotSupported.
    return nullptr;
}

JXDBCursor JXDBTableImp::cursor(const JXDBConnection& connection, JXDBCursor::CursorType type,
                                JXDBCursor::CursorAccess access)
{
    JXDBStatus written;
    JXCString sql = selectAllSql(written);
    // On failure selectAllSql returns an empty string, which must not reach the database; the
    // reason is in written.
    if (!written.isValid())
        return JXDBCursor(written);
    return database_.cursor(sql, connection, type, access);
}

JXDBCursor JXDBTableImp::cursor(const JXDBSchema& columns, const JXDBConnection& connection,
                                JXDBCursor::CursorType type, JXDBCursor::CursorAccess access)
{
    typedef JXDBPhraseBook Book;
    const Book& book = database_.phraseBook();
    JXDBStatus written;
    JXCString sql(book[Book::Select]);
    // The column list is written as an expression, and names that cannot be written are reported
    // into written.
    sql.append(book[Book::Space]).append(JXDBExpr(columns).asString(book, 0, &written));
    sql.append(book[Book::Space]).append(book[Book::From]).append(book[Book::Space]);
    // The column list is checked first, so its error is kept and the table name is not tried after
    // a failure. JXDBQualifiedName is used because the table name may have several parts.
    if (!written.isValid() || !jxdbAppendSqlName(sql, name_, JXDBQualifiedName, written))
        return JXDBCursor(written);
    // The schema goes along with the text, so the cursor knows the columns that were selected.
    return database_.cursor(sql, columns, connection, type, access);
}

JXCString JXDBTableImp::selectAllSql(JXDBStatus& status) const
{
    JXCString checked;
    if (!jxdbAppendSqlName(checked, name_, JXDBQualifiedName, status))
        return JXCString();
    // The phrase takes one operand, the checked name, passed as an array of length 1.
    return jxdbSubstituteOperands(database_.phraseBook()[JXDBPhraseBook::SelectAllFrom], &checked, 1);
}
