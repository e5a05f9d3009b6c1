/*
 * Turns a selector into SQL text with the phrase book of the connection's database and sends it as
 * a query. Simple and compound selectors share one static function for this, so they treat a
 * failed selector alike. Only the writing of the text is left to the selector passed in.
 */
#include "JXDBOracleSelectorImp.h"

#include <new>

#include "JXDBCompoundSelector.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleCompoundSelectorImp.h"
#include "JXDBResult.h"
#include "JXMessage.h"

JXDBOracleSelectorImp::JXDBOracleSelectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
    : JXDBSelectorImp(database, criterion)
{
}

JXDBOracleSelectorImp::~JXDBOracleSelectorImp() = default;

JXDBCompoundSelector JXDBOracleSelectorImp::compoundSelector(const JXDBSelectorBase& left,
                                                             JXDBPhraseBook::JXDBPhraseKey key,
                                                             const JXDBSelectorBase& right)
{
    return JXDBCompoundSelector(new JXDBOracleCompoundSelectorImp(left, key, right));
}

JXDBResult JXDBOracleSelectorImp::execute(const JXDBConnection& connection)
{
    return executeAsQuery(*this, connection);
}

JXDBSelectorImp& JXDBOracleSelectorImp::into(const JXCString&)
{
    // The refusal is only recorded; the chain of calls goes on with the same selector.
    setError(JXDBStatus::NotSupported, 0, JXMessage(JXDB_NOTSUPPORTED, "SELECT ... INTO <table>", "Oracle"), 0, 0);
    return *this;
}

JXDBResult JXDBOracleSelectorImp::executeAsQuery(const JXDBSelectorBaseImp& selector, const JXDBConnection& connection)
{
    JXDBDatabase database = connection.database();
    JXCString sql = selector.asString(database.phraseBook());
    // Taken after writing the text: a value without a literal is recorded there, and the query is
    // then not sent.
    JXDBStatus status = selector;
    // The query gets the address of the local copy, so what it records there does not pass through
    // the const selector.
    return JXDBResult(JXDBOracleCallInterface::executeQuery(sql, connection, &status));
}
