#ifndef JXDBSELECTORIMP_H
#define JXDBSELECTORIMP_H

#include <vector>

#include "JXDBExpr.h"
#include "JXDBSelectorBaseImp.h"

// Base of an access library's selector: the clauses of one SELECT and its text.
//
//   Select [Distinct] items FROM tables [Where crit] [GroupBy items] [Having crit] [OrderBy items]
//
// Items are joined by Comma and Space; column references are qualified with their table's name.
// The FROM list is the tables given with from(), then every table whose columns the select list,
// the criteria, the grouping and the ordering use, each once, in order of first use. An INTO table
// is written as Into + name after the select list. Every table, column and alias name written
// passes the core's SQL name check; one that fails leaves the text empty and InvalidUsage in the
// selector's status, so executing it sends nothing.
//
// Virtual operations added after those of JXDBSelectorBaseImp, in slot order: where (read),
// select, selectClear, where (set), into, having, groupBy (column), groupBy (position),
// groupByClear, distinct, from, fromClear.
class JXDBSelectorImp : public JXDBSelectorBaseImp {
public:
    JXDBSelectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion);
    ~JXDBSelectorImp() override;

    JXCString asString(const JXDBPhraseBook& book) const override;

    virtual JXDBCriterion where() const;
    virtual JXDBSelectorImp& select(const JXDBExpr& item);
    virtual JXDBSelectorImp& selectClear();
    // Replaces the criterion.
    virtual JXDBSelectorImp& where(const JXDBCriterion& criterion);
    virtual JXDBSelectorImp& into(const JXCString& table);
    virtual JXDBSelectorImp& having(const JXDBCriterion& criterion);
    virtual JXDBSelectorImp& groupBy(const JXDBColumn& column);
    virtual JXDBSelectorImp& groupBy(int position);
    virtual JXDBSelectorImp& groupByClear();
    virtual JXDBSelectorImp& distinct(int on);
    virtual JXDBSelectorImp& from(const JXCString& table);
    virtual JXDBSelectorImp& fromClear();

    // The select list and the INTO table, for subclasses.
    const std::vector<JXDBExpr>& selectList() const noexcept { return select_; }
    const JXCString& intoTable() const noexcept { return into_; }

private:
    std::vector<JXDBExpr> select_;
    JXDBCriterion where_;
    JXDBCriterion having_;
    std::vector<JXDBExpr> groupBy_;
    std::vector<JXCString> from_;
    JXCString into_;
    int distinct_;
};

#endif
