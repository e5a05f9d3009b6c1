/*
 * Builds and runs an UPDATE statement from a table, a list of owned assignments and an optional
 * criterion. asString writes the text with the phrase book of the table's database, and execute
 * sends it through the connection's database. A part that cannot be written makes the text empty
 * and leaves the error in this object's status, which execute checks before sending.
 */
#include "JXDBUpdaterImp.h"

#include <memory>

#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBSqlName.h"
#include "JXDBStatusRecord.h"
#include "JXMessage.h"

JXDBUpdaterImp::JXDBUpdaterImp(const JXDBTable& table) : table_(table) {}

JXDBUpdaterImp::JXDBUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion)
    : table_(table), criterion_(criterion)
{
}

JXDBUpdaterImp::~JXDBUpdaterImp()
{
    // The list holds plain pointers, so its assignments must be deleted explicitly.
    assignments_.clearAndDestroy();
}

JXCString JXDBUpdaterImp::asString() const
{
    return asString(assignments_);
}

JXCString JXDBUpdaterImp::asString(const JXOrdered& assignments) const
{
    typedef JXDBPhraseBook Book;
    const Book& book = table_.database().phraseBook();
    // A name or value that cannot be written leaves the text empty and the reason in this status.
    JXDBStatus local;
    auto refused = [&]() {
        // asString is const, yet the error must outlast the call for execute to see it, hence the
        // cast.
        jxdbRecordError(*const_cast<JXDBUpdaterImp*>(this), local);
        return JXCString();
    };
    JXCString sql(book[Book::Update]);
    sql.append(book[Book::Space]);
    if (!jxdbAppendSqlName(sql, table_.name(), JXDBQualifiedName, local))
        return refused();
    sql.append(book[Book::Space]).append(book[Book::Set]).append(book[Book::Space]);
    for (size_t i = 0; i < assignments.entries(); ++i) {
        const JXDBAssignment* assignment = static_cast<const JXDBAssignment*>(assignments.at(i));
        if (i)
            sql.append(book[Book::Comma]).append(book[Book::Space]);
        if (!jxdbAppendSqlName(sql, assignment->column().name(), JXDBSimpleName, local))
            return refused();
        sql.append(book[Book::Space]).append(book[Book::Assign]).append(book[Book::Space]);
        if (assignment->updateSize() > 0)
            assignment->value().appendLiteral(sql, book, local);
        else
            sql.append(assignment->expression().asString(book, 1, &local));
        // One check serves both branches, because each reports into local.
        if (!local.isValid())
            return refused();
    }
    // An invalid criterion means no WHERE clause, so the update covers every row.
    if (criterion_.isValid()) {
        JXCString where = criterion_.asString(book, 1, &local);
        if (!local.isValid())
            return refused();
        sql.append(book[Book::Space]).append(book[Book::Where]).append(book[Book::Space]).append(where);
    }
    return sql;
}

JXDBTable JXDBUpdaterImp::table() const { return table_; }

void JXDBUpdaterImp::where(const JXDBCriterion& criterion) { criterion_ = criterion; }

JXDBResult JXDBUpdaterImp::execute(const JXDBConnection& connection)
{
    if (!connection.isValid())
        return JXDBResult(new JXDBResultImp(connection, connection.status()));
    JXCString sql = asString();
    // Must follow asString(), which sets the status on failure; without this check an empty
    // statement would be sent.
    if (!isValid())
        return JXDBResult(new JXDBResultImp(connection, *this));
    return connection.database().executeSql(sql, connection);
}

void JXDBUpdaterImp::appendAssignment(JXDBAssignment* assignment)
{
    // Owned from here on, also when the list cannot grow.
    std::unique_ptr<JXDBAssignment> owned(assignment);
    if (owned)
        assignments_.append(owned.release());
}

void JXDBUpdaterImp::clearAssignments()
{
    assignments_.clearAndDestroy();
}
