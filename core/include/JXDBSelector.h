#ifndef JXDBSELECTOR_H
#define JXDBSELECTOR_H

#include "JXDBExpr.h"
#include "JXDBSelectorBase.h"

class JXDBSelectorImp;

// A SELECT statement under construction: select list, FROM tables, criterion, grouping, having,
// ordering. The FROM list holds the tables named with from(), then every table whose columns the
// select list and the criteria use, each once, in order of first use. Built by
// JXDBDatabase::selector; reaches no server until executed.
class JXDBSelector : public JXDBSelectorBase {
public:
    JXDBSelector();
    explicit JXDBSelector(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBSelector(JXDBSelectorImp* imp);

    JXDBSelectorImp* selectorImp() const;

    // Add `item` to the select list.
    JXDBSelector& operator<<(const JXDBExpr& item);
    JXDBSelector& selectClear();
    // Set the criterion (replacing the one before); read it back.
    JXDBSelector& where(const JXDBCriterion& criterion);
    JXDBCriterion where() const;
    JXDBSelector& having(const JXDBCriterion& criterion);
    JXDBSelector& groupBy(const JXDBColumn& column);
    JXDBSelector& groupBy(int position);
    JXDBSelector& groupByClear();
    JXDBSelector& distinct(int on = 1);
    // Add a table to the FROM list (an SQL name, written as it stands).
    JXDBSelector& from(const JXCString& table);
    JXDBSelector& fromClear();
    // SELECT ... INTO `table` (servers that refuse it say so in the selector's status).
    JXDBSelector& into(const JXCString& table);
};

#endif
