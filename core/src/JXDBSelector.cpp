/*
 * Builds a select statement step by step by forwarding each clause to an implementation held by
 * the base class. Changes go through one helper, which does nothing when there is no
 * implementation, and each returns the selector itself so that calls can be chained. Handles on
 * the same implementation see each other's changes.
 */
#include "JXDBSelector.h"

#include "JXDBAllocation.h"
#include "JXDBSelectorImp.h"
#include "JXDBUnbound.h"

namespace {

// Runs `change` on the selector's implementation, when there is one.
template <class Change>
void changeSelector(JXDBSelectorImp* imp, const char* operation, Change&& change)
{
    // `operation` names the call for the allocation wrapper, which also receives the
    // implementation being changed.
    if (imp)
        jxdbAllocating(operation, imp, [&] { change(*imp); });
}

} // namespace

JXDBSelector::JXDBSelector() : JXDBSelectorBase(jxdbUnboundStatus("JXDBSelector")) {}

JXDBSelector::JXDBSelector(const JXDBStatus& status) : JXDBSelectorBase(status) {}

// The cast selects the base constructor that takes an implementation; a null pointer stays null.
JXDBSelector::JXDBSelector(JXDBSelectorImp* imp)
    : JXDBSelectorBase(imp ? static_cast<JXDBSelectorBaseImp*>(imp) : nullptr)
{
}

JXDBSelectorImp* JXDBSelector::selectorImp() const
{
    // Nothing checks this downcast. It relies on the constructors here handing the base only a
    // JXDBSelectorImp, a null or a status.
    return static_cast<JXDBSelectorImp*>(selectorBaseImp());
}

// Changes the shared implementation rather than making a new selector, so the result need not be
// assigned.
JXDBSelector& JXDBSelector::operator<<(const JXDBExpr& item)
{
    changeSelector(selectorImp(), "select", [&](JXDBSelectorImp& imp) { imp.select(item); });
    return *this;
}

JXDBSelector& JXDBSelector::selectClear()
{
    changeSelector(selectorImp(), "selectClear", [&](JXDBSelectorImp& imp) { imp.selectClear(); });
    return *this;
}

JXDBSelector& JXDBSelector::where(const JXDBCriterion& criterion)
{
    changeSelector(selectorImp(), "where", [&](JXDBSelectorImp& imp) { imp.where(criterion); });
    return *this;
}

// Reads the criterion back, and unlike the changing calls goes straight to the implementation.
// Without one, a default criterion is returned.
JXDBCriterion JXDBSelector::where() const
{
    return selectorImp() ? selectorImp()->where() : JXDBCriterion();
}

JXDBSelector& JXDBSelector::having(const JXDBCriterion& criterion)
{
    changeSelector(selectorImp(), "having", [&](JXDBSelectorImp& imp) { imp.having(criterion); });
    return *this;
}

JXDBSelector& JXDBSelector::groupBy(const JXDBColumn& column)
{
    changeSelector(selectorImp(), "groupBy", [&](JXDBSelectorImp& imp) { imp.groupBy(column); });
    return *this;
}

// Shares its operation name with the column form; the argument's type decides which of the two
// runs.
JXDBSelector& JXDBSelector::groupBy(int position)
{
    changeSelector(selectorImp(), "groupBy", [&](JXDBSelectorImp& imp) { imp.groupBy(position); });
    return *this;
}

JXDBSelector& JXDBSelector::groupByClear()
{
    changeSelector(selectorImp(), "groupByClear", [&](JXDBSelectorImp& imp) { imp.groupByClear(); });
    return *this;
}

// The number is handed on unchanged, with no test here of its value.
JXDBSelector& JXDBSelector::distinct(int on)
{
    changeSelector(selectorImp(), "distinct", [&](JXDBSelectorImp& imp) { imp.distinct(on); });
    return *this;
}

// Takes the table by its name as text; no table object is needed.
JXDBSelector& JXDBSelector::from(const JXCString& table)
{
    changeSelector(selectorImp(), "from", [&](JXDBSelectorImp& imp) { imp.from(table); });
    return *this;
}

JXDBSelector& JXDBSelector::fromClear()
{
    changeSelector(selectorImp(), "fromClear", [&](JXDBSelectorImp& imp) { imp.fromClear(); });
    return *this;
}

// Only records the target with the implementation, like the other clauses; no statement is run
// here.
JXDBSelector& JXDBSelector::into(const JXCString& table)
{
    changeSelector(selectorImp(), "into", [&](JXDBSelectorImp& imp) { imp.into(table); });
    return *this;
}
