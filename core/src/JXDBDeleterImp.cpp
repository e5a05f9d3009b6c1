/*
 * Writes a delete statement for one table and runs it. The text is built anew on each call from
 * the table, the current criterion and the phrase book of the table's database, and a failure to
 * write it is recorded on this object.
 */
#include "JXDBDeleterImp.h"

#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBSqlName.h"
#include "JXDBStatusRecord.h"

JXDBDeleterImp::JXDBDeleterImp(const JXDBTable& table) : table_(table) {}

JXDBDeleterImp::JXDBDeleterImp(const JXDBTable& table, const JXDBCriterion& criterion)
    : table_(table), criterion_(criterion)
{
}

JXDBDeleterImp::~JXDBDeleterImp() = default;

JXCString JXDBDeleterImp::asString() const
{
    typedef JXDBPhraseBook Book;
    const Book& book = table_.database().phraseBook();
    // A name or value that cannot be written leaves the text empty and the reason in this status.
    JXDBStatus local;
    JXCString sql(book[Book::Delete]);
    sql.append(book[Book::Space]).append(book[Book::From]).append(book[Book::Space]);
    // The criterion is written only after the name succeeded. Without a valid criterion no Where
    // phrase is added, and the statement covers the whole table.
    if (jxdbAppendSqlName(sql, table_.name(), JXDBQualifiedName, local) && criterion_.isValid()) {
        // Passing 1 qualifies column names with their table.
        JXCString where = criterion_.asString(book, 1, &local);
        sql.append(book[Book::Space]).append(book[Book::Where]).append(book[Book::Space]).append(where);
    }
    if (!local.isValid()) {
        // The method is const but the error has to stay on the object, because execute looks for
        // it there.
        jxdbRecordError(*const_cast<JXDBDeleterImp*>(this), local);
        return JXCString();
    }
    return sql;
}

JXDBTable JXDBDeleterImp::table() const { return table_; }

// Replaces the earlier criterion; the two are not combined.
void JXDBDeleterImp::where(const JXDBCriterion& criterion) { criterion_ = criterion; }

JXDBResult JXDBDeleterImp::execute(const JXDBConnection& connection)
{
    if (!connection.isValid())
        return JXDBResult(new JXDBResultImp(connection, connection.status()));
    JXCString sql = asString();
    // Must follow asString, which reports failure through this status and an empty string.
    if (!isValid())
        return JXDBResult(new JXDBResultImp(connection, *this));
    // Runs on the connection's database, while the text was written with the phrases of the
    // table's database, so both must speak the same SQL.
    return connection.database().executeSql(sql, connection);
}
