/*
 * Runs whatever SQL text the selector's asString produces, either through execute or by opening a
 * cursor. Reading rows and fetching a schema both go through execute and then take the table of
 * its result. Rendering can leave an error in this object's own status, so the text is produced
 * first and the status tested before anything is sent. The ordering items are kept here too, for
 * rendering code to append.
 */
#include "JXDBSelectorBaseImp.h"

#include "JXDBCompoundSelector.h"
#include "JXDBCompoundSelectorImp.h"
#include "JXDBExprNode.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBValue.h"

JXDBSelectorBaseImp::JXDBSelectorBaseImp(const JXDBDatabase& database, const JXDBStatus& status)
    : JXDBTableImp(database, JXCString(), status)
{
}

JXDBSelectorBaseImp::~JXDBSelectorBaseImp() = default;

JXDBCompoundSelector JXDBSelectorBaseImp::compoundSelector(const JXDBSelectorBase& left,
                                                           JXDBPhraseBook::JXDBPhraseKey key,
                                                           const JXDBSelectorBase& right)
{
    return JXDBCompoundSelector(new JXDBCompoundSelectorImp(left, key, right));
}

JXDBResult JXDBSelectorBaseImp::execute(const JXDBConnection& connection)
{
    // The connection is tested first because the database and its phrase book are taken from it.
    if (!connection.isValid())
        return JXDBResult(new JXDBResultImp(connection, connection.status()));
    JXDBDatabase db = connection.database();
    JXCString sql = asString(db.phraseBook());
    // This test has to follow asString: a refused name, for example, is only noticed while the
    // text is built, and the text is then not sent.
    if (!isValid())
        return JXDBResult(new JXDBResultImp(connection, *this));
    return db.executeSql(sql, connection);
}

JXDBStatus JXDBSelectorBaseImp::fetchSchema(const JXDBConnection& connection)
{
    // Learning the columns costs a full run of the query.
    JXDBResult result = execute(connection);
    if (!result.isValid())
        return result.status();
    JXDBTable rows = result.table();
    if (!rows.isBound())
        return rows.status();
    // Reached only with a bound table, so a failed run leaves the earlier schema in place.
    schema_ = rows.schema();
    return rows.status();
}

JXDBSelectorBaseImp& JXDBSelectorBaseImp::orderBy(const JXDBColumn& column,
                                                  JXDBSelectorBase::OrderByDirection direction)
{
    // Items keep the order of the calls, so the first one added is the primary sort key.
    orderBy_.push_back(OrderItem{JXDBExpr(column), direction});
    return *this;
}

JXDBSelectorBaseImp& JXDBSelectorBaseImp::orderBy(int position, JXDBSelectorBase::OrderByDirection direction)
{
    // A position is a bare number in ORDER BY, never a literal of the book.
    orderBy_.push_back(OrderItem{JXDBExpr(JXDBValue(position), 0), direction});
    return *this;
}

JXDBSelectorBaseImp& JXDBSelectorBaseImp::orderByClear()
{
    orderBy_.clear();
    return *this;
}

JXDBReader JXDBSelectorBaseImp::reader(const JXDBTable&, const JXDBConnection& connection)
{
    if (!connection.isValid())
        return JXDBReader(connection.status());
    JXDBResult result = execute(connection);
    if (!result.isValid())
        return JXDBReader(result.status());
    JXDBTable rows = result.table();
    return rows.isBound() ? rows.reader(connection) : JXDBReader(rows.status());
}

JXDBCursor JXDBSelectorBaseImp::cursor(const JXDBConnection& connection, JXDBCursor::CursorType type,
                                       JXDBCursor::CursorAccess access)
{
    // Unlike execute, this takes the selector's own database for both the phrases and the cursor;
    // the connection is only passed on.
    JXDBDatabase db = database();
    JXCString sql = asString(db.phraseBook());
    if (!isValid())
        return JXDBCursor(JXDBStatus(*this));
    return db.cursor(sql, connection, type, access);
}

// With items a and b, the second descending, and a book that uses plain SQL words, this adds "
// ORDER BY a, b DESC". An ascending item gets no keyword, since that is the SQL default.
void JXDBSelectorBaseImp::appendOrderBy(JXCString& sql, const JXDBPhraseBook& book, int qualify,
                                        JXDBStatus* status) const
{
    typedef JXDBPhraseBook Book;
    if (orderBy_.empty())
        return;
    sql.append(book[Book::Space]).append(book[Book::OrderBy]).append(book[Book::Space]);
    for (size_t i = 0; i < orderBy_.size(); ++i) {
        if (i)
            sql.append(book[Book::Comma]).append(book[Book::Space]);
        sql.append(orderBy_[i].expression.asString(book, qualify, status));
        if (orderBy_[i].direction == JXDBSelectorBase::Descending)
            sql.append(book[Book::Space]).append(book[Book::Descending]);
    }
}

// Lets the FROM list take in tables that are mentioned only in the ordering.
void JXDBSelectorBaseImp::collectOrderTables(std::vector<JXCString>& tables) const
{
    for (const OrderItem& item : orderBy_)
        item.expression.collectTables(tables);
}
