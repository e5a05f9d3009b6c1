// How the server keeps the values of declared types that SQLite alone would keep otherwise:
// char, varchar, binary and varbinary values cut to their declared length, and date-times stored
// in the one stored form and compared as date-times, whatever text form they were given in.
#ifndef CTLIB_SERVER_STORAGE_RULES_H
#define CTLIB_SERVER_STORAGE_RULES_H

#include <sqlite3.h>

#include <string>
#include <vector>

#include "server/translator.h"

namespace ctlib {

// The collation of date-time columns (and of convert() to a date-time, and getdate()): texts that
// read as date-times compare as the instants they name, before every other text, which compares
// byte for byte.
constexpr const char* kDateTimeCollation = "ctlib_datetime";

// Makes the collation and the functions the rules use known to a handle on a server file. Every
// handle needs them, since the rules live in the files themselves.
void registerStorageRules(sqlite3* db);

// Puts the rules for the declared columns of a table in place (the table's own triggers, dropped
// with it): values longer than a char, varchar, binary or varbinary column's length are cut to it
// on insert and update, and a date-time column keeps the stored form (a text that is no date-time
// fails with 249, any other value with 257).
bool applyStorageRules(sqlite3* db, const std::string& schema, const std::string& table,
                       const std::vector<ColumnDecl>& columns, std::string& error);

}  // namespace ctlib

#endif
