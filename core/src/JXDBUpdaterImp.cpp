#include "JXDBUpdaterImp.h"

#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBStatusRecord.h"
#include "JXMessage.h"

JXDBUpdaterImp::JXDBUpdaterImp(const JXDBTable& table) : table_(table) {}

JXDBUpdaterImp::JXDBUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion)
    : table_(table), criterion_(criterion)
{
}

JXDBUpdaterImp::~JXDBUpdaterImp()
{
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
    JXDBStatus* status = const_cast<JXDBUpdaterImp*>(this);
    JXDBStatus local;
    JXCString sql(book[Book::Update]);
    sql.append(book[Book::Space]).append(table_.name()).append(book[Book::Space]).append(book[Book::Set]);
    sql.append(book[Book::Space]);
    for (size_t i = 0; i < assignments.entries(); ++i) {
        const JXDBAssignment* assignment = static_cast<const JXDBAssignment*>(assignments.at(i));
        if (i)
            sql.append(book[Book::Comma]).append(book[Book::Space]);
        sql.append(assignment->column().name()).append(book[Book::Space]).append(book[Book::Assign]);
        sql.append(book[Book::Space]);
        bool written;
        if (assignment->updateSize() > 0) {
            written = assignment->value().appendLiteral(sql, book, local);
        } else {
            sql.append(assignment->expression().asString(book, 1, &local));
            written = local.isValid();
        }
        if (!written) {
            jxdbRecordError(*status, local);
            return JXCString();
        }
    }
    if (criterion_.isValid()) {
        JXCString where = criterion_.asString(book, 1, &local);
        if (!local.isValid()) {
            jxdbRecordError(*status, local);
            return JXCString();
        }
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
    if (!isValid())
        return JXDBResult(new JXDBResultImp(connection, *this));
    return connection.database().executeSql(sql, connection);
}

void JXDBUpdaterImp::appendAssignment(JXDBAssignment* assignment)
{
    if (assignment)
        assignments_.append(assignment);
}

void JXDBUpdaterImp::clearAssignments()
{
    assignments_.clearAndDestroy();
}
