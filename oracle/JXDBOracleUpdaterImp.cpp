/*
 * Turns the collected assignments and the optional criterion into one UPDATE and runs it on the
 * connection's cursor. The text is built first, with short values as literals and long ones as
 * placeholders; it is then parsed, the long values are bound, and the statement is executed. One
 * status travels through all these steps, and the first failure keeps the later ones from running.
 */
#include "JXDBOracleUpdaterImp.h"

#include <string>

#include "JXDBDatabase.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleResultImp.h"
#include "JXDBOracleValue.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBSqlName.h"

JXDBOracleUpdaterImp::JXDBOracleUpdaterImp(const JXDBTable& table) : JXDBUpdaterImp(table) {}

JXDBOracleUpdaterImp::JXDBOracleUpdaterImp(const JXDBTable& table, const JXDBCriterion& criterion)
    : JXDBUpdaterImp(table, criterion)
{
}

JXDBOracleUpdaterImp::~JXDBOracleUpdaterImp() = default;

// For a short text, a long text and an expression the SET part reads "a = 'x',b = :1,c = c + 1".
// The placeholder number is the assignment's index, not a running count, so execute can find the
// value to bind by walking the same list.
JXCString JXDBOracleUpdaterImp::statement(JXDBStatus& status, bool& hasLongValue) const
{
    typedef JXDBPhraseBook Book;
    const JXDBTable target = table();
    const Book& book = target.database().phraseBook();
    JXCString sql(book[Book::Update]);
    sql.append(book[Book::Space]);
    if (!jxdbAppendSqlName(sql, target.name(), JXDBQualifiedName, status))
        return JXCString();
    sql.append(book[Book::Space]).append(book[Book::Set]).append(book[Book::Space]);
    const JXOrdered& all = assignments();
    for (size_t i = 0; i < all.entries(); ++i) {
        const JXDBAssignment* assignment = static_cast<const JXDBAssignment*>(all.at(i));
        if (!jxdbAppendSqlName(sql, assignment->column().name(), JXDBSimpleName, status))
            return JXCString();
        sql.append(book[Book::Space]).append(book[Book::Assign]).append(book[Book::Space]);
        if (assignment->updateSize() > 0) {
            const JXDBValue& value = assignment->value();
            if (JXDBOracleValue::isLongValue(value)) {
                sql.append(":" + std::to_string(i));
                hasLongValue = true;
            } else if (!value.appendLiteral(sql, book, status)) {
                return JXCString();
            }
        } else {
            sql.append(assignment->expression().asString(book, 1, &status));
        }
        if (i + 1 < all.entries())
            sql.append(book[Book::Comma]);
    }
    // Without a valid criterion no WHERE is written, and the update applies to every row of the
    // table.
    if (criterion().isValid()) {
        JXCString where = criterion().asString(book, 1, &status);
        sql.append(book[Book::Space]).append(book[Book::Where]).append(book[Book::Space]).append(where);
    }
    // Expressions and the criterion only record a failure in the status while the text goes on
    // growing, so this last test discards a statement built from them.
    return status.isValid() ? sql : JXCString();
}

JXDBResult JXDBOracleUpdaterImp::execute(const JXDBConnection& connection)
{
    if (!connection.isValid())
        return JXDBResult(new JXDBResultImp(connection, connection.status()));
    // Each run carries its own outcome.
    JXDBStatus status = *this;
    bool hasLongValue = false;
    JXCString sql = statement(status, hasLongValue);
    // The status began as a copy of the updater's own, so an updater already in error sends
    // nothing, and a failure here does not mark the updater.
    if (status.isValid()) {
        JXDBOracleCallInterface::parse(1, sql, connection, &status);
        if (status.isValid() && hasLongValue) {
            JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
            const JXOrdered& all = assignments();
            for (size_t i = 0; i < all.entries(); ++i) {
                const JXDBValue& value = static_cast<const JXDBAssignment*>(all.at(i))->value();
                if (!JXDBOracleValue::isLongValue(value))
                    continue;
                if (const JXCString* text = value.stringData())
                    JXDBOracleCallInterface::bindString(text, static_cast<int>(i), handle, &status);
                else
                    JXDBOracleCallInterface::bindBlob(value.blobData(), static_cast<int>(i), handle, &status);
            }
        }
        if (status.isValid())
            JXDBOracleCallInterface::execute(connection, &status);
    }
    // Clearing waits until after the execution because the bound strings and blobs are handed over
    // by pointer into the assignments.
    clearAssignments();
    return JXDBResult(new JXDBOracleResultImp(connection, status));
}
