// The Oracle server's SQL vocabulary.
#ifndef JXDB_ORACLE_PHRASE_BOOK_H
#define JXDB_ORACLE_PHRASE_BOOK_H

#include "JXDBPhraseBook.h"

// The Oracle library's phrase book: 223 texts in JXDBPhraseKey order, returned by
// JXDBOracleDatabaseImp::phraseBook(). Exported data; never changes.
extern const JXDBPhraseBook JXDBOraclePhraseBook;

#endif
