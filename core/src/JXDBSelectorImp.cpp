/*
 * Assembles a SELECT statement from parts gathered by the setters, which store their arguments
 * without checking them. All the work happens in asString, which writes the clauses in SQL order
 * and collects tables from every expression before it writes FROM. When a part cannot be written,
 * the error goes to the render status and an empty string is returned, never a partial statement.
 */
#include "JXDBSelectorImp.h"

#include "JXDBSqlName.h"
#include "JXDBStatusRecord.h"
#include "JXDBValue.h"

namespace {

typedef JXDBPhraseBook Book;

// Items joined by Comma and Space; false when one could not be written.
bool appendList(JXCString& sql, const std::vector<JXDBExpr>& items, const Book& book, JXDBStatus* status)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            sql.append(book[Book::Comma]).append(book[Book::Space]);
        // A fresh status for each item tells this item's failure apart from an error already
        // recorded in the caller's status. Earlier items stay in sql on failure, so the caller
        // must discard the text.
        JXDBStatus local;
        JXCString text = items[i].asString(book, 1, &local);
        if (!local.isValid()) {
            jxdbRecordError(*status, local);
            return false;
        }
        sql.append(text);
    }
    return true;
}

bool appendCriterion(JXCString& sql, Book::JXDBPhraseKey clause, const JXDBCriterion& criterion, const Book& book,
                     JXDBStatus* status)
{
    // A criterion that is not valid writes no clause, and true lets the caller go on to the next
    // one.
    if (!criterion.isValid())
        return true;
    sql.append(book[Book::Space]).append(book[clause]).append(book[Book::Space]);
    // A list of one item reuses the error handling of appendList.
    return appendList(sql, {criterion}, book, status);
}

} // namespace

JXDBSelectorImp::JXDBSelectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
    : JXDBSelectorBaseImp(database), where_(criterion), distinct_(0)
{
}

JXDBSelectorImp::~JXDBSelectorImp() = default;

JXCString JXDBSelectorImp::asString(const JXDBPhraseBook& book) const
{
    JXDBStatus* status = renderStatus();
    JXCString sql(book[Book::Select]);
    if (distinct_)
        sql.append(book[Book::Space]).append(book[Book::Distinct]);
    sql.append(book[Book::Space]);
    if (select_.empty())
        sql.append("*");
    else if (!appendList(sql, select_, book, status))
        return JXCString();
    if (!into_.isNull()) {
        sql.append(book[Book::Space]).append(book[Book::Into]).append(book[Book::Space]);
        if (!jxdbAppendSqlName(sql, into_, JXDBQualifiedName, *status))
            return JXCString();
    }

    // Working on a copy keeps from_ unchanged, so rendering twice does not grow the list. Tables
    // named explicitly come before those found in expressions.
    std::vector<JXCString> tables = from_;
    for (const JXDBExpr& item : select_)
        item.collectTables(tables);
    where_.collectTables(tables);
    for (const JXDBExpr& item : groupBy_)
        item.collectTables(tables);
    having_.collectTables(tables);
    collectOrderTables(tables);
    // With no tables the loop writes nothing, so a selector of constants has no FROM clause.
    for (size_t i = 0; i < tables.size(); ++i) {
        if (i == 0)
            sql.append(book[Book::Space]).append(book[Book::From]).append(book[Book::Space]);
        else
            sql.append(book[Book::Comma]).append(book[Book::Space]);
        if (!jxdbAppendSqlName(sql, tables[i], JXDBQualifiedName, *status))
            return JXCString();
    }

    if (!appendCriterion(sql, Book::Where, where_, book, status))
        return JXCString();
    if (!groupBy_.empty()) {
        sql.append(book[Book::Space]).append(book[Book::GroupBy]).append(book[Book::Space]);
        if (!appendList(sql, groupBy_, book, status))
            return JXCString();
    }
    if (!appendCriterion(sql, Book::Having, having_, book, status))
        return JXCString();
    // appendOrderBy returns nothing, so its failures can only be seen through a status of its own.
    JXDBStatus ordering;
    appendOrderBy(sql, book, 1, &ordering);
    if (!ordering.isValid()) {
        jxdbRecordError(*status, ordering);
        return JXCString();
    }
    return sql;
}

JXDBCriterion JXDBSelectorImp::where() const { return where_; }

JXDBSelectorImp& JXDBSelectorImp::select(const JXDBExpr& item)
{
    select_.push_back(item);
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::selectClear()
{
    select_.clear();
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::where(const JXDBCriterion& criterion)
{
    // Replaces the earlier criterion; the two are not joined with AND.
    where_ = criterion;
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::into(const JXCString& table)
{
    // The name is checked when the statement is rendered, so a bad one shows up as an error from
    // asString.
    into_ = table;
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::having(const JXDBCriterion& criterion)
{
    having_ = criterion;
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::groupBy(const JXDBColumn& column)
{
    groupBy_.push_back(JXDBExpr(column));
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::groupBy(int position)
{
    // Built like an ORDER BY position, as a bare number.
    groupBy_.push_back(JXDBExpr(JXDBValue(position), 0));
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::groupByClear()
{
    groupBy_.clear();
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::distinct(int on)
{
    distinct_ = on ? 1 : 0;
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::from(const JXCString& table)
{
    // Repeated calls add tables, and this name too is checked only on rendering.
    from_.push_back(table);
    return *this;
}

JXDBSelectorImp& JXDBSelectorImp::fromClear()
{
    from_.clear();
    return *this;
}
