/*
 * A selector handle passes its calls to the implementation object it holds, if there is one. Calls
 * that can allocate run inside jxdbAllocating, which is given the operation's name and that
 * object. With no implementation, the ordering calls do nothing, asString gives an empty string,
 * and execute and compound return objects built from the handle's status.
 */
#include "JXDBSelectorBase.h"

#include "JXDBAllocation.h"
#include "JXDBCompoundSelector.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBResult.h"
#include "JXDBSelectorBaseImp.h"
#include "JXDBUnbound.h"

JXDBSelectorBase::JXDBSelectorBase() : JXDBTable(jxdbUnboundStatus("JXDBSelectorBase")) {}

JXDBSelectorBase::JXDBSelectorBase(const JXDBStatus& status) : JXDBTable(status) {}

JXDBSelectorBase::JXDBSelectorBase(JXDBSelectorBaseImp* imp)
    : JXDBTable(imp ? static_cast<JXDBTableImp*>(imp) : nullptr)
{
}

JXDBSelectorBaseImp* JXDBSelectorBase::selectorBaseImp() const
{
    // The cast is unchecked: it relies on a selector holding a JXDBSelectorBaseImp or null, so
    // callers test the pointer before using it.
    return static_cast<JXDBSelectorBaseImp*>(imp());
}

JXDBSelectorBase& JXDBSelectorBase::orderBy(int position, OrderByDirection direction)
{
    if (JXDBSelectorBaseImp* imp = selectorBaseImp())
        jxdbAllocating("orderBy", imp, [&] { imp->orderBy(position, direction); });
    return *this;
}

JXDBSelectorBase& JXDBSelectorBase::orderBy(const JXDBColumn& column, OrderByDirection direction)
{
    if (JXDBSelectorBaseImp* imp = selectorBaseImp())
        jxdbAllocating("orderBy", imp, [&] { imp->orderBy(column, direction); });
    return *this;
}

JXDBSelectorBase& JXDBSelectorBase::orderByClear()
{
    if (JXDBSelectorBaseImp* imp = selectorBaseImp())
        imp->orderByClear();
    return *this;
}

JXCString JXDBSelectorBase::asString(const JXDBPhraseBook& book) const
{
    JXDBSelectorBaseImp* imp = selectorBaseImp();
    return jxdbAllocating("asString", imp, [&] { return imp ? imp->asString(book) : JXCString(); });
}

JXCString JXDBSelectorBase::asString() const
{
    // The text follows the selector's own database, while the implementation's execute renders
    // with the phrase book of the connection's database.
    return asString(database().phraseBook());
}

JXDBResult JXDBSelectorBase::execute(const JXDBConnection& connection) const
{
    JXDBSelectorBaseImp* imp = selectorBaseImp();
    return jxdbAllocating("execute", imp, [&] { return imp ? imp->execute(connection) : JXDBResult(status()); });
}

JXDBCompoundSelector JXDBSelectorBase::compound(JXDBPhraseBook::JXDBPhraseKey key, const JXDBSelectorBase& right) const
{
    JXDBSelectorBaseImp* imp = selectorBaseImp();
    return jxdbAllocating("compoundSelector", imp, [&] {
        return imp ? imp->compoundSelector(*this, key, right) : JXDBCompoundSelector(status());
    });
}

JXDBCompoundSelector operator+(const JXDBSelectorBase& left, const JXDBSelectorBase& right)
{
    // Operand order is kept: left is written as the first operand of the Union compound.
    return left.compound(JXDBPhraseBook::Union, right);
}
