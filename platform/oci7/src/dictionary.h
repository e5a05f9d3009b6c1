// The server's own bookkeeping of the objects it made. In every schema file, beside the
// declared-type table OCI7$COLUMNS (catalog.h):
//   OCI7$OBJECTS    every table, view, index, synonym, procedure and function: its number
//                   (unique in the server), status, creation time, a view's text, and for a
//                   table the highest row number deleted while it was the table's last row
//   OCI7$SYNONYMS   the schema's private synonyms
//   OCI7$GRANTS     the privileges granted on the schema's objects
//   OCI7$SOURCE     the lines of stored procedures and functions
//   OCI7$ARGUMENTS  their parameters and return types
// In the server database: OBJECT_IDS, the counter of object numbers, and PUBLIC_SYNONYMS.
#ifndef OCI7_DICTIONARY_H
#define OCI7_DICTIONARY_H

#include <sqlite3.h>

#include <string>

#include "errors.h"

namespace oci7 {

// Creates the schema's bookkeeping tables where they are missing (no write when all are there).
Failure installSchemaDictionary(sqlite3* db, const std::string& schema);
// Creates the server database's bookkeeping tables where they are missing.
Failure installServerDictionary(sqlite3* serverDb);

// A new object number, never given before in this server.
Failure allocateObjectId(sqlite3* serverDb, long long& id);

// Records an object made now (replacing a stale record of the same name and type). `text` is a
// view's query as written ("" for others).
Failure recordObject(sqlite3* db, const std::string& schema, const std::string& name, const std::string& type,
                     long long id, const std::string& status, const std::string& text);
// Forgets an object, with the privileges granted on it.
Failure forgetObject(sqlite3* db, const std::string& schema, const std::string& name, const std::string& type);

// The number of a table (type "TABLE") or other object; 0 when none is recorded.
long long objectId(sqlite3* db, const std::string& schema, const std::string& name, const std::string& type);

// Statement that raises a table's deleted-row mark to its current last row, run before rows of
// the table are deleted: a row number at or below the mark may have been handed out before.
std::string markDeletedRowsStatement(const std::string& schema, const std::string& table);
// Statement that reads a table's deleted-row mark (?1 the table's name).
std::string deletedRowMarkQuery(const std::string& schema);

}  // namespace oci7

#endif
