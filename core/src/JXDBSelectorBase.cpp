#include "JXDBSelectorBase.h"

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
    return static_cast<JXDBSelectorBaseImp*>(imp());
}

JXDBSelectorBase& JXDBSelectorBase::orderBy(int position, OrderByDirection direction)
{
    if (selectorBaseImp())
        selectorBaseImp()->orderBy(position, direction);
    return *this;
}

JXDBSelectorBase& JXDBSelectorBase::orderBy(const JXDBColumn& column, OrderByDirection direction)
{
    if (selectorBaseImp())
        selectorBaseImp()->orderBy(column, direction);
    return *this;
}

JXDBSelectorBase& JXDBSelectorBase::orderByClear()
{
    if (selectorBaseImp())
        selectorBaseImp()->orderByClear();
    return *this;
}

JXCString JXDBSelectorBase::asString(const JXDBPhraseBook& book) const
{
    return selectorBaseImp() ? selectorBaseImp()->asString(book) : JXCString();
}

JXCString JXDBSelectorBase::asString() const
{
    return asString(database().phraseBook());
}

JXDBResult JXDBSelectorBase::execute(const JXDBConnection& connection) const
{
    return selectorBaseImp() ? selectorBaseImp()->execute(connection) : JXDBResult(status());
}

JXDBCompoundSelector JXDBSelectorBase::compound(JXDBPhraseBook::JXDBPhraseKey key, const JXDBSelectorBase& right) const
{
    if (!selectorBaseImp())
        return JXDBCompoundSelector(status());
    return selectorBaseImp()->compoundSelector(*this, key, right);
}

JXDBCompoundSelector operator+(const JXDBSelectorBase& left, const JXDBSelectorBase& right)
{
    return left.compound(JXDBPhraseBook::Union, right);
}
