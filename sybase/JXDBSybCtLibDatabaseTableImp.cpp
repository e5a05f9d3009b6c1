/*
 * Reads the shape of a table or view from the Sybase catalog and builds the DDL that changes it.
 * do_exists joins the system tables, turns each row into a schema column and keeps the outcome in
 * schema_, exists_ and isView_, which later look-ups reuse and a successful drop clears. The
 * supported DDL methods follow one course: check the arguments, put the statement together from
 * phrase book entries, send it and hand back only the status. The row changer methods wrap the
 * Sybase deleter, updater and inserter in the core's handles, which is how users of the core
 * classes reach them.
 */
#include "JXDBSybCtLibDatabaseTableImp.h"

#include "JXDBCompoundSelector.h"
#include "JXDBDeleter.h"
#include "JXDBExpr.h"
#include "JXDBInserter.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXDBSqlName.h"
#include "JXDBTable.h"
#include "JXDBUpdater.h"
#include "JXMessage.h"
#include "JXDBSybCtLibDatabaseImp.h"
#include "JXDBSybCtLibSqlText.h"
#include "JXDBSybCtLibDeleterImp.h"
#include "JXDBSybCtLibFullName.h"
#include "JXDBSybCtLibInserterImp.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBSybCtLibUpdaterImp.h"
#include "JXDBSybCtLibValue.h"

namespace {

using Key = JXDBPhraseBook;

// The object privileges of GRANT and REVOKE.
const char* const PrivilegeKeywords[] = {"ALL",    "ALL PRIVILEGES", "SELECT",  "INSERT", "UPDATE",
                                         "DELETE", "REFERENCES",     "EXECUTE", nullptr};

// Bit of syscolumns.status that marks a column allowing nulls.
const int NullableColumn = 0x08;

// The error of `from` in `into`, which keeps its handler and tracer.
void recordError(JXDBStatus& into, const JXDBStatus& from)
{
    into.changeError(from.errorCode(), from.flag(), from.message(), from.vendorMessage1(), from.vendorMessage2(),
                     from.vendorError1(), from.vendorError2());
}

// Text written into SQL as it stands (the caller has checked it).
JXDBExpr raw(const JXCString& text)
{
    return JXDBExpr(JXDBValue(text), 0);
}

// The server keeps object types in a char(2): "V " is a view.
bool isViewType(JXCString type)
{
    // Blanks are cut one at a time, so "V " becomes "V". The test for an empty string comes first
    // because length() - 1 would be no valid index; an all-blank type ends up empty and is no
    // view.
    while (!type.isEmpty() && type.data()[type.length() - 1] == ' ')
        type = JXCString(type.data(), type.length() - 1);
    return type == "V";
}

}  // namespace

JXDBSybCtLibDatabaseTableImp::JXDBSybCtLibDatabaseTableImp(const JXDBDatabase& database, const JXCString& name,
                                                           const JXDBStatus& status)
    : JXDBDatabaseTableImp(database, name, status)
{
}

JXDBSybCtLibDatabaseTableImp::~JXDBSybCtLibDatabaseTableImp() = default;

// Uses the table's own database, whereas createIndex, drop and dropIndex send through the database
// of the connection they are given.
JXDBStatus JXDBSybCtLibDatabaseTableImp::run(const JXCString& sql, const JXDBConnection& connection) const
{
    return database().executeSql(sql, connection).status();
}

// The database is taken from the connection only once that is valid, and the status returned is
// that of whichever of the two failed.
JXDBStatus JXDBSybCtLibDatabaseTableImp::checkConnection(const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    JXDBDatabase database = connection.database();
    if (!database.isValid())
        return database.status();
    return JXDBStatus();
}

int JXDBSybCtLibDatabaseTableImp::exists(const JXDBConnection& connection, int force)
{
    return do_exists(connection, force, 0);
}

// The first pass looks under the owner in the name, or under the current user when the name has
// none. If that finds nothing and the name gave no owner, the method calls itself once with dbo
// set; the second pass cannot recurse again because dbo is then 1.
int JXDBSybCtLibDatabaseTableImp::do_exists(const JXDBConnection& connection, int force, int dbo)
{
    if (!isValid())
        return 0;
    // A remembered object is answered without a query unless force is set. A forced look-up drops
    // the old columns first, since the ones found below are appended to schema_ and would
    // otherwise follow the old ones.
    if (exists_) {
        if (!force)
            return 1;
        schema_ = JXDBSchema();
        exists_ = 0;
        isView_ = 0;
    }
    // Only a Tds50 server is asked for prec and scale. The same flag has to guard both the select
    // list and the reads below, because the reader hands out values in select order.
    const bool tds50 = jxdbServerTypeOf(connection) == JXDBSybCtLibSystemHandle::Tds50Server;
    JXDBSybCtLibFullName full(name());
    const JXCString owner = dbo ? JXCString("dbo") : full.ownerName();
    JXCString prefix;
    // For "pubs..titles" the prefix is "pubs." and the first catalog table becomes
    // "pubs.dbo.syscolumns". Without a database in the name the prefix stays empty and the current
    // database's catalog is read.
    if (!full.dbName().isEmpty()) {
        prefix = full.dbName();
        prefix.append(".");
    }
    auto catalog = [&](const char* table) {
        JXCString qualified(prefix);
        qualified.append(table);
        return qualified;
    };
    JXDBDatabase db = database();
    JXDBTable columns = db.table(catalog("dbo.syscolumns"));
    JXDBTable types = db.table(catalog("dbo.systypes"));
    JXDBTable objects = db.table(catalog("dbo.sysobjects"));
    JXDBTable users = db.table(catalog("dbo.sysusers"));
    // syslogins exists in master alone, so it takes no prefix.
    JXDBTable logins = db.table("master.dbo.syslogins");

    JXDBSelector selector = db.selector();
    selector << columns["name"] << types["type"] << columns["length"] << columns["status"];
    if (tds50)
        selector << columns["prec"] << columns["scale"];
    // The object type is selected last so that it can be read from the first row and left unread
    // in the others.
    selector << objects["type"];
    // The type list admits user tables, system tables and views; it is SQL text rather than a
    // value, hence raw. The outer join on usertype keeps a column whose type has no row in
    // systypes, which an inner join would drop from the schema.
    JXDBCriterion criterion = (columns["id"] == objects["id"]) && (users["uid"] == objects["uid"]) &&
                              (objects["name"] == JXDBExpr(full.objectName())) &&
                              objects["type"].in(raw("('U', 'S', 'V')")) &&
                              columns["usertype"].leftOuterJoin(types["usertype"]);
    // Without an owner, the login name is looked up in syslogins and its suid leads to the
    // matching user of this database, whose user name may differ from the login.
    if (owner.isEmpty())
        criterion = criterion && (logins["suid"] == users["suid"]) && (logins["name"] == jxdbCurrentUser());
    else
        criterion = criterion && (users["name"] == JXDBExpr(owner));
    selector.where(criterion);
    // The schema must follow colid order because columns are also reached by position, as the
    // inserter's columnName does.
    selector.orderBy(columns["colid"]);

    JXDBSchema found;
    JXCString objectType;
    JXDBReader reader = selector.reader(connection);
    // An invalid reader that merely stands at EndOfFetch found no rows. That is no error, so it
    // takes the other branch, where the loop reads nothing.
    if (!reader.isValid() && reader.status().errorCode() != EndOfFetch) {
        recordError(*this, reader.status());
    } else {
        while (reader()) {
            JXCString columnName;
            int catalogType = 0;
            int length = 0;
            short columnStatus = 0;
            // Precision and scale stay at -1 in the schema when the server is not asked for them.
            int precision = -1;
            int scale = -1;
            reader >> columnName >> catalogType >> length >> columnStatus;
            if (tds50)
                reader >> precision >> scale;
            // found is empty on the first row only, since every pass ends by appending a column.
            if (found.isEmpty())
                reader >> objectType;
            const int nativeType = JXDBSybCtLibValue::toCtLibType(catalogType);
            // A negative length becomes 0, as casting -1 to unsigned would give a huge size. For
            // the null flag, a status of 0x0A has bit 0x08 set and gives 1, while 0x02 gives 0.
            found.appendColumn(columnName, JXDBSybCtLibValue::toValueType(nativeType),
                               static_cast<unsigned>(length < 0 ? 0 : length), nativeType, precision, scale,
                               (columnStatus & NullableColumn) ? 1 : 0, JXDBColumn::NoParamType);
        }
        // Rows that stop short of the end are no schema.
        if (reader.status().errorCode() != EndOfFetch) {
            recordError(*this, reader.status());
            found.clear();
        }
    }
    // Columns are gathered in found and copied only after the whole result was read, so a fetch
    // that breaks off leaves no partial schema_.
    if (!found.isEmpty()) {
        // A schema that said why it had no columns starts again.
        if (!schema_.isValid())
            schema_ = JXDBSchema();
        for (unsigned i = 0; i < found.entries(); ++i)
            schema_.appendColumn(found[i]);
        exists_ = 1;
        isView_ = isViewType(objectType) ? 1 : 0;
        return 1;
    }
    // exists_ is 0 here, so force makes no difference to the second pass. If the query failed, the
    // error recorded on this object makes that pass return 0 at once without asking the server
    // again.
    if (!dbo && full.ownerName().isEmpty())
        return do_exists(connection, force, 1);
    // The schema says why it has no columns (when the look-up itself did not fail).
    if (isValid() && schema_.isEmpty())
        schema_ = JXDBSchema(JXDBStatus(JXMessage(JXDB_NOTFOUND, "Table or view", name()), NotFound));
    return exists_;
}

JXDBStatus JXDBSybCtLibDatabaseTableImp::addColumn(const JXDBColumn& column, const JXDBConnection& connection)
{
    // The type text written below depends on the kind of server, so the connection has to be valid
    // before any of the definition is built.
    if (!connection.isValid())
        return connection.status();
    JXDBDatabase db = database();
    const JXDBPhraseBook& book = db.phraseBook();
    JXCString definition;
    JXDBStatus written =
        JXDBSybCtLibDatabaseImp::appendServerType(column, book, definition, 1, jxdbServerTypeOf(connection));
    if (!written.isValid())
        return written;
    // raw puts the name into the statement exactly as it stands, so it has to pass the name check
    // before the text is built.
    JXDBStatus checked = jxdbCheckSqlName(name());
    if (!checked.isValid())
        return checked;
    JXCString sql = JXDBExpr(Key::AlterTableAdd, raw(name()), raw(definition)).asString(book, 0);
    return run(sql, connection);
}

JXDBStatus JXDBSybCtLibDatabaseTableImp::dropColumn(const JXDBColumn&, const JXDBConnection&)
{
    return JXDBStatus(JXMessage(JXDB_NOTSUPPORTED, "dropColumn", "Sybase implementation"), NotSupported);
}

JXDBStatus JXDBSybCtLibDatabaseTableImp::privilege(const JXCString& statementPattern, const JXCString& privilege,
                                                   const JXDBSchema& columns, const JXCString& grantee,
                                                   const JXDBConnection& connection)
{
    JXDBDatabase db = database();
    const JXDBPhraseBook& book = db.phraseBook();
    // Only the statements the pattern is for: a pattern of the caller's could say anything.
    if (statementPattern != book[Key::Grant] && statementPattern != book[Key::Revoke])
        return JXDBStatus(JXMessage(JXDB_INVALIDUSAGE, "SQL statement pattern", statementPattern), InvalidUsage);
    // Each check runs only if the ones before it passed, so the status returned is that of the
    // first failure: privilege, then grantee, then table name.
    JXDBStatus checked = jxdbCheckSqlPrivilege(privilege, PrivilegeKeywords);
    if (checked.isValid())
        checked = jxdbCheckSqlName(grantee, JXDBSimpleName);
    if (checked.isValid())
        checked = jxdbCheckSqlName(name());
    if (!checked.isValid())
        return checked;
    // Without columns the pattern's %1 is the bare table name; with the single column price on
    // titles it becomes "titles (price)".
    JXDBExpr object = raw(name());
    if (!columns.isEmpty())
        object = JXDBExpr::pattern("%0 %1%2%3", raw(name()), JXDBExpr(Key::ListOpen), JXDBExpr(columns),
                                   JXDBExpr(Key::ListClose));
    // rendered receives the status of turning the expression into text, so a failure there also
    // ends the call before anything is sent.
    JXDBStatus rendered;
    JXCString sql = JXDBExpr::pattern(statementPattern, raw(privilege), object, raw(grantee)).asString(book, 0,
                                                                                                      &rendered);
    if (!rendered.isValid())
        return rendered;
    return run(sql, connection);
}

JXDBStatus JXDBSybCtLibDatabaseTableImp::createIndex(const JXCString& indexName, const JXDBSchema& columns,
                                                     const JXDBConnection& connection, int unique, int clustered)
{
    JXDBStatus checked = checkConnection(connection);
    if (!checked.isValid())
        return checked;
    if (!columns.isValid())
        return columns.status();
    if (indexName.isEmpty())
        return jxdbMissingPiece("Create Index", "index name");
    if (columns.isEmpty())
        return jxdbMissingPiece("Create Index", "non-empty schema");
    // A column without a name would leave a gap in the column list, so the schema is refused
    // before any text is written.
    for (unsigned i = 0; i < columns.entries(); ++i)
        if (columns[i].name().isEmpty())
            return jxdbMissingPiece("Create Index", "column name");
    // The index name must be a simple one, while the table name may carry a database and an owner.
    checked = jxdbCheckSqlName(indexName, JXDBSimpleName);
    if (checked.isValid())
        checked = jxdbCheckSqlName(name());
    if (checked.isValid())
        checked = jxdbCheckSqlNames(columns);
    if (!checked.isValid())
        return checked;
    JXDBDatabase db = connection.database();
    const JXDBPhraseBook& book = db.phraseBook();
    JXCString sql;
    // Each optional keyword brings its own trailing space, so leaving one out does not disturb the
    // spacing. With both flags set, an index titleidx over title and price gives CREATE UNIQUE
    // CLUSTERED INDEX titleidx ON titles(title,price).
    jxdbAppendPhrases(sql, book, {Key::Create, Key::Space});
    if (unique)
        jxdbAppendPhrases(sql, book, {Key::Unique, Key::Space});
    if (clustered)
        jxdbAppendPhrases(sql, book, {Key::Clustered, Key::Space});
    jxdbAppendPhrases(sql, book, {Key::Index, Key::Space});
    sql.append(indexName);
    jxdbAppendPhrases(sql, book, {Key::Space, Key::On, Key::Space});
    sql.append(name());
    jxdbAppendPhrases(sql, book, {Key::ListOpen});
    jxdbAppendColumnNames(sql, columns, book, {Key::Comma});
    jxdbAppendPhrases(sql, book, {Key::ListClose});
    return db.executeSql(sql, connection).status();
}

JXDBStatus JXDBSybCtLibDatabaseTableImp::drop(const JXDBConnection& connection)
{
    JXDBStatus checked = checkConnection(connection);
    if (!checked.isValid())
        return checked;
    if (name().isEmpty())
        return jxdbMissingPiece("Drop Table", "table name");
    checked = jxdbCheckSqlName(name());
    if (!checked.isValid())
        return checked;
    JXDBDatabase db = connection.database();
    const JXDBPhraseBook& book = db.phraseBook();
    JXCString sql;
    // The keyword must fit the kind of object, because the server refuses DROP TABLE on a view and
    // DROP VIEW on a table.
    jxdbAppendPhrases(sql, book, {Key::Drop, Key::Space, isView(connection) ? Key::View : Key::Table, Key::Space});
    sql.append(name());
    JXDBStatus dropped = db.executeSql(sql, connection).status();
    // The remembered state is cleared only on success: after a refused DROP the object is still
    // there. If it were kept after a successful one, an unforced exists would go on answering 1.
    if (dropped.isValid()) {
        // What the catalog said of the object no longer holds.
        schema_ = JXDBSchema();
        exists_ = 0;
        isView_ = 0;
    }
    return dropped;
}

JXDBStatus JXDBSybCtLibDatabaseTableImp::dropIndex(const JXCString& indexName, const JXDBConnection& connection)
{
    JXDBStatus checked = checkConnection(connection);
    if (!checked.isValid())
        return checked;
    if (name().isEmpty())
        return jxdbMissingPiece("Drop Index", "table name");
    if (indexName.isEmpty())
        return jxdbMissingPiece("Drop Index", "index name");
    checked = jxdbCheckSqlName(name());
    if (checked.isValid())
        checked = jxdbCheckSqlName(indexName, JXDBSimpleName);
    if (!checked.isValid())
        return checked;
    JXDBDatabase db = connection.database();
    const JXDBPhraseBook& book = db.phraseBook();
    JXCString sql;
    // Sybase addresses an index through its table, as in DROP INDEX titles.titleidx, which is why
    // the table name is required as well.
    jxdbAppendPhrases(sql, book, {Key::Drop, Key::Space, Key::Index, Key::Space});
    sql.append(name());
    jxdbAppendPhrases(sql, book, {Key::Dot});
    sql.append(indexName);
    return db.executeSql(sql, connection).status();
}

// The handle gets a new Sybase implementation that works on the table passed in, not on this
// object's own state.
JXDBDeleter JXDBSybCtLibDatabaseTableImp::deleter(const JXDBTable& table) const
{
    return JXDBDeleter(new JXDBSybCtLibDeleterImp(table));
}

JXDBDeleter JXDBSybCtLibDatabaseTableImp::deleter(const JXDBTable& table, const JXDBCriterion& criterion) const
{
    return JXDBDeleter(new JXDBSybCtLibDeleterImp(table, criterion));
}

// The inserter obtains an updater through its table to write large values, so the implementation
// chosen here also decides how those reach the server.
JXDBUpdater JXDBSybCtLibDatabaseTableImp::updater(const JXDBTable& table) const
{
    return JXDBUpdater(new JXDBSybCtLibUpdaterImp(table));
}

JXDBUpdater JXDBSybCtLibDatabaseTableImp::updater(const JXDBTable& table, const JXDBCriterion& criterion) const
{
    return JXDBUpdater(new JXDBSybCtLibUpdaterImp(table, criterion));
}

// Returning the Sybase inserter gives large binary values their separate update; the core inserter
// would place them in the INSERT itself.
JXDBInserter JXDBSybCtLibDatabaseTableImp::inserter(const JXDBTable& table) const
{
    return JXDBInserter(new JXDBSybCtLibInserterImp(table));
}

JXDBInserter JXDBSybCtLibDatabaseTableImp::inserter(const JXDBTable& table, const JXDBSelector& selector) const
{
    return JXDBInserter(new JXDBSybCtLibInserterImp(table, selector));
}

// This and the other inserter forms use constructors that JXDBSybCtLibInserterImp inherits, so a
// further form needs a matching constructor in the core class.
JXDBInserter JXDBSybCtLibDatabaseTableImp::inserter(const JXDBTable& table,
                                                    const JXDBCompoundSelector& selector) const
{
    return JXDBInserter(new JXDBSybCtLibInserterImp(table, selector));
}

JXDBInserter JXDBSybCtLibDatabaseTableImp::inserter(const JXDBTable& table, const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBSybCtLibInserterImp(table, columns));
}

JXDBInserter JXDBSybCtLibDatabaseTableImp::inserter(const JXDBTable& table, const JXDBSelector& selector,
                                                    const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBSybCtLibInserterImp(table, selector, columns));
}

JXDBInserter JXDBSybCtLibDatabaseTableImp::inserter(const JXDBTable& table, const JXDBCompoundSelector& selector,
                                                    const JXDBSchema& columns) const
{
    return JXDBInserter(new JXDBSybCtLibInserterImp(table, selector, columns));
}
