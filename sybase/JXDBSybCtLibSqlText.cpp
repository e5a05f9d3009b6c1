/*
 * Appends phrases and column names to SQL text the caller has begun, and answers small questions
 * the statement writers share.
 */
#include "JXDBSybCtLibSqlText.h"

#include "JXDBConnection.h"
#include "JXMessage.h"

JXDBStatus jxdbMissingPiece(const char* operation, const char* piece)
{
    return JXDBStatus(JXMessage(JXDB_MISSING, operation, piece), JXDBStatus::Missing);
}

void jxdbAppendPhrases(JXCString& sql, const JXDBPhraseBook& book,
                       std::initializer_list<JXDBPhraseBook::JXDBPhraseKey> keys)
{
    for (JXDBPhraseBook::JXDBPhraseKey key : keys)
        sql.append(book[key]);
}

void jxdbAppendColumnNames(JXCString& sql, const JXDBSchema& columns, const JXDBPhraseBook& book,
                           std::initializer_list<JXDBPhraseBook::JXDBPhraseKey> separator)
{
    // The separator goes before every name but the first: columns a, b and c with a comma give
    // "a,b,c", and an empty schema adds nothing.
    for (unsigned i = 0; i < columns.entries(); ++i) {
        if (i > 0)
            jxdbAppendPhrases(sql, book, separator);
        sql.append(columns[i].name());
    }
}

JXDBSybCtLibSystemHandle::ServerType jxdbServerTypeOf(const JXDBConnection& connection)
{
    // Keeps the handle from being closed while its type is read.
    JXDBSybCtLibSystemHandle::InUse handle(dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle()));
    return handle ? handle->serverType() : JXDBSybCtLibSystemHandle::UnknownServerType;
}
