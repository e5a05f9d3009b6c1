// How the server keeps the values of declared types that SQLite alone would keep otherwise:
// char, varchar, binary and varbinary values cut to their declared length, date-times stored
// in the one stored form and compared as date-times, whatever text form they were given in, and
// exact numerics and integers rounded and checked (numeric_columns.h).
#ifndef CTLIB_SERVER_STORAGE_RULES_H
#define CTLIB_SERVER_STORAGE_RULES_H

#include <sqlite3.h>

#include <string>
#include <vector>

#include "server/sql_value.h"
#include "server/translator.h"
#include "server/types.h"

namespace ctlib {

// The collation of date-time columns (and of convert() to a date-time, and getdate()): texts that
// read as date-times compare as the instants they name, before every other text, which compares
// byte for byte.
constexpr const char* kDateTimeCollation = "ctlib_datetime";

// Makes the collation and the functions the rules use known to a handle on a server file. Every
// handle needs them, since the rules live in the files themselves.
void registerStorageRules(sqlite3* db);

// Puts the rules for the declared columns of a table just created or extended (ALTER TABLE ...
// ADD: `added`, which also brings the rows there are to what the new columns keep) in place, as the
// table's own triggers, dropped with it: values longer than a char, varchar, binary or varbinary
// column's length are cut to it on insert and update; a date-time column keeps the stored form (a
// text that is no date-time fails with 249, any other value with 257); exact numerics and
// integers keep what numeric_columns.h says. False with SQLite's message, or the server's error
// text, in error.
bool applyStorageRules(sqlite3* db, const std::string& schema, const std::string& table,
                       const std::vector<ColumnDecl>& columns, bool added, std::string& error);

// What a column of the type keeps of a value the server enters itself (a literal of an INSERT it
// translated), put in its place before the row is written, so that the table's rules find nothing
// left to do: true when the value is one the column takes in as it stands (no conversion on the
// way in) and keeps, and false, with the value unchanged, for every other (the rules then bring it
// to what the column keeps, or refuse it, as for a value of any other origin).
bool enterValue(const TypeDecl& type, SqlValue& value);

// Drops the rules of a table's columns, and puts them back for the columns recorded in the
// catalog (around ALTER TABLE ... DROP, as SQLite drops no column a trigger names).
bool releaseStorageRules(sqlite3* db, const std::string& schema, const std::string& table, std::string& error);
bool restoreStorageRules(sqlite3* db, const std::string& schema, const std::string& table, std::string& error);

}  // namespace ctlib

#endif
