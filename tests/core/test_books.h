#ifndef TEST_BOOKS_H
#define TEST_BOOKS_H

// Phrase books of the core's tests: one that plain SQLite understands, and one in the style of a
// server that writes aliases and outer joins differently.

#include "JXDBPhraseBook.h"

const JXDBPhraseBook& sqliteTestBook();
const JXDBPhraseBook& otherTestBook();

#endif
