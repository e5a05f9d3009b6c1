// How the server keeps exact numerics and integers as declared: numeric(p,s), decimal(p,s),
// money and smallmoney are their decimal text with exactly `scale` fraction digits ("12.30"),
// under a collation that compares them by value; every value written to them, and to int,
// smallint and tinyint, is rounded to the scale (half away from zero) and refused beyond the
// precision or range (3606) by triggers made with the table, whatever brought the value in.
#ifndef CTLIB_SERVER_NUMERIC_COLUMNS_H
#define CTLIB_SERVER_NUMERIC_COLUMNS_H

#include <sqlite3.h>

#include <string>
#include <vector>

#include "server/translator.h"

namespace ctlib {

// The collation of exact numeric columns.
extern const char* const kNumericCollation;

// Installs the collation and ctlib_exact(value, type, precision, scale), the stored form the
// triggers write back, on a connection. Every connection that writes a database needs them.
void registerNumericFunctions(sqlite3* db);

// Makes the triggers of the columns of a table just created or extended (ALTER TABLE ... ADD:
// `added`, which also brings the rows there are to what the column keeps). False with SQLite's
// message, or the server's error text, in error.
bool keepNumericColumns(sqlite3* db, const std::string& schema, const std::string& table,
                        const std::vector<ColumnDecl>& columns, bool added, std::string& error);

// Drops the triggers of a table's columns, and makes them again for the columns recorded in the
// catalog (around ALTER TABLE ... DROP, as SQLite drops no column a trigger names).
bool releaseNumericColumns(sqlite3* db, const std::string& schema, const std::string& table, std::string& error);
bool restoreNumericColumns(sqlite3* db, const std::string& schema, const std::string& table, std::string& error);

}  // namespace ctlib

#endif
