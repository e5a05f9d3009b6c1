#ifndef JXDBSELECTORBASEIMP_H
#define JXDBSELECTORBASEIMP_H

#include <vector>

#include "JXDBExpr.h"
#include "JXDBPhraseBook.h"
#include "JXDBSelectorBase.h"
#include "JXDBTableImp.h"

class JXDBCompoundSelector;
class JXDBResult;

// What selectors and compound selectors share: the ORDER BY list, the SQL text, execution and the
// set operations. As a table, a selector's reader executes it and reads its first result table.
//
// Virtual operations added after the table operations, in slot order: compoundSelector, asString,
// execute, fetchSchema, orderBy (column), orderBy (position), orderByClear.
class JXDBSelectorBaseImp : public JXDBTableImp {
public:
    JXDBSelectorBaseImp(const JXDBDatabase& database, const JXDBStatus& status = JXDBStatus());
    ~JXDBSelectorBaseImp() override;

    // Default: a core JXDBCompoundSelectorImp of (left, key, right).
    virtual JXDBCompoundSelector compoundSelector(const JXDBSelectorBase& left, JXDBPhraseBook::JXDBPhraseKey key,
                                                  const JXDBSelectorBase& right);
    // The statement written with `book`. A value without a literal makes it empty and records
    // TypeConversion in this object's status; a table, column or alias name that is not an SQL
    // name does the same with InvalidUsage naming it.
    virtual JXCString asString(const JXDBPhraseBook& book) const = 0;
    // Default: asString with the connection's database's book, run through that database's
    // executeSql. An invalid connection, or a statement that could not be written, gives a result
    // carrying that status; nothing is sent.
    virtual JXDBResult execute(const JXDBConnection& connection);
    // Executes and takes the first result table's schema as this selector's schema.
    virtual JXDBStatus fetchSchema(const JXDBConnection& connection);
    virtual JXDBSelectorBaseImp& orderBy(const JXDBColumn& column, JXDBSelectorBase::OrderByDirection direction);
    virtual JXDBSelectorBaseImp& orderBy(int position, JXDBSelectorBase::OrderByDirection direction);
    virtual JXDBSelectorBaseImp& orderByClear();

    // execute, then the reader of the first result table.
    JXDBReader reader(const JXDBTable& table, const JXDBConnection& connection) override;
    // A cursor over the selector's statement.
    JXDBCursor cursor(const JXDBConnection& connection, JXDBCursor::CursorType type,
                      JXDBCursor::CursorAccess access) override;

protected:
    // Appends OrderBy and the ordering items (qualified as `qualify` says) when there are any.
    void appendOrderBy(JXCString& sql, const JXDBPhraseBook& book, int qualify, JXDBStatus* status) const;
    // Adds the tables the ordering columns belong to.
    void collectOrderTables(std::vector<JXCString>& tables) const;
    // Records a rendering failure of a const asString in this object's status.
    JXDBStatus* renderStatus() const { return const_cast<JXDBSelectorBaseImp*>(this); }

private:
    struct OrderItem {
        JXDBExpr expression;
        JXDBSelectorBase::OrderByDirection direction;
    };
    std::vector<OrderItem> orderBy_;
};

#endif
