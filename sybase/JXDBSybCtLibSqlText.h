// What the statements the library writes itself (DDL, cursor changes) share in their text.
#ifndef JXDB_SYBCTLIB_SQL_TEXT_H
#define JXDB_SYBCTLIB_SQL_TEXT_H

#include <initializer_list>

#include "JXCString.h"
#include "JXDBPhraseBook.h"
#include "JXDBSchema.h"
#include "JXDBStatus.h"
#include "JXDBSybCtLibSystemHandle.h"

class JXDBConnection;

// Missing with JXMessage(JXDB_MISSING, operation, piece), vendor numbers 0.
JXDBStatus jxdbMissingPiece(const char* operation, const char* piece);

// Appends the phrases of `keys`, in order.
void jxdbAppendPhrases(JXCString& sql, const JXDBPhraseBook& book,
                       std::initializer_list<JXDBPhraseBook::JXDBPhraseKey> keys);

// Appends the names of `columns` separated by `separator` (phrases, in order).
void jxdbAppendColumnNames(JXCString& sql, const JXDBSchema& columns, const JXDBPhraseBook& book,
                           std::initializer_list<JXDBPhraseBook::JXDBPhraseKey> separator);

// The server type of the connection's system handle; UnknownServerType when it is not open.
JXDBSybCtLibSystemHandle::ServerType jxdbServerTypeOf(const JXDBConnection& connection);

#endif
