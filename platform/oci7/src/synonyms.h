// Synonyms: private ones in their schema's OCI7$SYNONYMS (and OCI7$OBJECTS), public ones in the
// server database's PUBLIC_SYNONYMS. A synonym may name an object that does not exist (yet).
#ifndef OCI7_SYNONYMS_H
#define OCI7_SYNONYMS_H

#include <sqlite3.h>

#include <string>

#include "errors.h"
#include "translator.h"

namespace oci7 {

// Makes a synonym; `owner` owns the schema of a private one and is the target's owner when the
// statement names none. 955 when the name is taken (by another synonym unless replacing, or by a
// table, view, procedure or function of the schema).
Failure createSynonym(sqlite3* db, sqlite3* serverDb, const std::string& owner, const SynonymDefinition& d);
// Drops a synonym: 1434 (private) or 1432 (public) when there is none.
Failure dropSynonym(sqlite3* db, sqlite3* serverDb, const SynonymDefinition& d);

// What a synonym stands for: the owner and name of its object. The private one of `schema`
// (an SQLite schema name) when `schema` is not empty, else the public one.
bool synonymTarget(sqlite3* db, sqlite3* serverDb, const std::string& schema, const std::string& name,
                   std::string& targetOwner, std::string& targetName);

}  // namespace oci7

#endif
