#ifndef JXDBSELECTORBASE_H
#define JXDBSELECTORBASE_H

#include "JXDBPhraseBook.h"
#include "JXDBTable.h"

class JXDBColumn;
class JXDBCompoundSelector;
class JXDBConnection;
class JXDBResult;
class JXDBSelectorBaseImp;

// What selectors and compound selectors share: ordering, the SQL text, execution, and set
// operations. A selector is a table: reader(connection) executes it and reads its rows. Changes
// through one handle are seen by its copies (they share the implementation).
class JXDBSelectorBase : public JXDBTable {
public:
    enum OrderByDirection { Ascending = 0, Descending = 1 };

    JXDBSelectorBase();
    explicit JXDBSelectorBase(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBSelectorBase(JXDBSelectorBaseImp* imp);

    JXDBSelectorBaseImp* selectorBaseImp() const;

    // Order by result column `position` (from 1) or by `column`, after the orderings given before.
    JXDBSelectorBase& orderBy(int position, OrderByDirection direction = Ascending);
    JXDBSelectorBase& orderBy(const JXDBColumn& column, OrderByDirection direction = Ascending);
    JXDBSelectorBase& orderByClear();

    // The statement written with `book` (or the database's book); empty when a value in it has no
    // literal (the selector's status then holds TypeConversion).
    JXCString asString(const JXDBPhraseBook& book) const;
    JXCString asString() const;
    // Runs the statement on `connection` (the library's execute).
    JXDBResult execute(const JXDBConnection& connection) const;

    // The set operation `key` (Union, UnionAll, Intersect, Minus) of this and `right`, made by this
    // selector's implementation (compoundSelector).
    JXDBCompoundSelector compound(JXDBPhraseBook::JXDBPhraseKey key, const JXDBSelectorBase& right) const;
};

// UNION of two selectors: left.compound(Union, right).
JXDBCompoundSelector operator+(const JXDBSelectorBase& left, const JXDBSelectorBase& right);

#endif
