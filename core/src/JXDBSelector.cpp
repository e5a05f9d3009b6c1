#include "JXDBSelector.h"

#include "JXDBSelectorImp.h"
#include "JXDBUnbound.h"

JXDBSelector::JXDBSelector() : JXDBSelectorBase(jxdbUnboundStatus("JXDBSelector")) {}

JXDBSelector::JXDBSelector(const JXDBStatus& status) : JXDBSelectorBase(status) {}

JXDBSelector::JXDBSelector(JXDBSelectorImp* imp)
    : JXDBSelectorBase(imp ? static_cast<JXDBSelectorBaseImp*>(imp) : nullptr)
{
}

JXDBSelectorImp* JXDBSelector::selectorImp() const
{
    return static_cast<JXDBSelectorImp*>(selectorBaseImp());
}

JXDBSelector& JXDBSelector::operator<<(const JXDBExpr& item)
{
    if (selectorImp())
        selectorImp()->select(item);
    return *this;
}

JXDBSelector& JXDBSelector::selectClear()
{
    if (selectorImp())
        selectorImp()->selectClear();
    return *this;
}

JXDBSelector& JXDBSelector::where(const JXDBCriterion& criterion)
{
    if (selectorImp())
        selectorImp()->where(criterion);
    return *this;
}

JXDBCriterion JXDBSelector::where() const
{
    return selectorImp() ? selectorImp()->where() : JXDBCriterion();
}

JXDBSelector& JXDBSelector::having(const JXDBCriterion& criterion)
{
    if (selectorImp())
        selectorImp()->having(criterion);
    return *this;
}

JXDBSelector& JXDBSelector::groupBy(const JXDBColumn& column)
{
    if (selectorImp())
        selectorImp()->groupBy(column);
    return *this;
}

JXDBSelector& JXDBSelector::groupBy(int position)
{
    if (selectorImp())
        selectorImp()->groupBy(position);
    return *this;
}

JXDBSelector& JXDBSelector::groupByClear()
{
    if (selectorImp())
        selectorImp()->groupByClear();
    return *this;
}

JXDBSelector& JXDBSelector::distinct(int on)
{
    if (selectorImp())
        selectorImp()->distinct(on);
    return *this;
}

JXDBSelector& JXDBSelector::from(const JXCString& table)
{
    if (selectorImp())
        selectorImp()->from(table);
    return *this;
}

JXDBSelector& JXDBSelector::fromClear()
{
    if (selectorImp())
        selectorImp()->fromClear();
    return *this;
}

JXDBSelector& JXDBSelector::into(const JXCString& table)
{
    if (selectorImp())
        selectorImp()->into(table);
    return *this;
}
