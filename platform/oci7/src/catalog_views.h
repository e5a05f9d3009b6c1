// The catalog views programs read, owned by SYS: DUAL, ALL_OBJECTS, ALL_TAB_COLUMNS, ALL_VIEWS,
// ALL_SYNONYMS, ALL_SOURCE and V$PARAMETER. Each is a temporary table of the session, filled
// afresh from the schemas' bookkeeping (dictionary.h, catalog.h) and the server database before a
// statement that names it runs, so that it always tells what the schemas hold:
//   ALL_OBJECTS      OWNER, OBJECT_NAME, OBJECT_ID, OBJECT_TYPE (TABLE, VIEW, INDEX, SYNONYM,
//                    PROCEDURE, FUNCTION), CREATED, LAST_DDL_TIME, STATUS (VALID, INVALID); public
//                    synonyms belong to PUBLIC, the catalog views to SYS
//   ALL_TAB_COLUMNS  OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION,
//                    DATA_SCALE, NULLABLE (Y, N), COLUMN_ID (from 1 in definition order), for the
//                    columns of tables and views as the server declared them: VARCHAR2(n) n,
//                    NULL, NULL; NUMBER(p,s) 22, p, s; NUMBER 22, NULL, NULL; FLOAT(b) "FLOAT" 22,
//                    b, NULL; DATE 7; CHAR(n) and RAW(n) n; LONG and LONG RAW 0
//   ALL_VIEWS        OWNER, VIEW_NAME, TEXT_LENGTH, TEXT (the query as written)
//   ALL_SYNONYMS     OWNER (PUBLIC for public ones), SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK
//   ALL_SOURCE       OWNER, NAME, TYPE (PROCEDURE, FUNCTION), LINE, TEXT (each line with its line
//                    feed)
#ifndef OCI7_CATALOG_VIEWS_H
#define OCI7_CATALOG_VIEWS_H

#include <sqlite3.h>

#include <string>
#include <vector>

#include "catalog.h"
#include "errors.h"
#include "oracle_types.h"

namespace oci7 {

// Whether a name is one of the catalog's views.
bool isCatalogTable(const std::string& name);

// The type of a catalog view's column; false when the name is not the catalog's.
bool catalogColumnType(const std::string& table, const std::string& column, OracleType& out);

// Creates the session's catalog tables (in temp).
Failure installCatalog(sqlite3* db);

// Refreshes the named catalog views. `serverDb` gives the server's parameters and public synonyms.
Failure refreshCatalog(sqlite3* db, sqlite3* serverDb, const std::vector<SchemaName>& schemas,
                       const std::vector<std::string>& names);

}  // namespace oci7

#endif
