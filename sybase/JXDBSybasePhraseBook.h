// The Sybase server's SQL vocabulary.
#ifndef JXDB_SYBASE_PHRASE_BOOK_H
#define JXDB_SYBASE_PHRASE_BOOK_H

#include "JXDBPhraseBook.h"

// The Sybase library's phrase book: 223 texts in JXDBPhraseKey order, returned by
// JXDBSybCtLibDatabaseImp::phraseBook(). Exported data; never changes.
extern const JXDBPhraseBook JXDBSybasePhraseBook;

#endif
