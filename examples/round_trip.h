// One round trip through an access library: create a table from a schema, insert rows, list the
// table from the catalog, change a row through an update cursor, call a stored procedure with an
// OUT parameter and a result set, select the rows with the core's selector and print them. The
// same for every library (a step a library does not offer yet is shown and passed over); only
// opening the database and the procedure's SQL differ.
#ifndef SSJSDB_EXAMPLES_ROUND_TRIP_H
#define SSJSDB_EXAMPLES_ROUND_TRIP_H

#include <ostream>

#include "JXDBDatabase.h"

// Runs the round trip on `database` and prints what it does to `out`; false (with the reason
// printed) when a step fails. `createProcedure` makes, in the server's own SQL, the procedure
// PEOPLE_UPTO(UPTO IN integer, COUNTED OUT integer) whose result set is ID and NAME of the people
// with ID <= UPTO, in ID order, and which counts them into COUNTED.
bool runRoundTrip(const JXDBDatabase& database, const char* createProcedure, std::ostream& out);

// The Oracle library at `buildDir`/oracle/liboracle-access.so, on a fresh embedded server in a
// temporary directory that is removed afterwards.
bool oracleRoundTrip(const char* buildDir, std::ostream& out);

// The Sybase library at `buildDir`/sybase/libsybase-access.so, the same way.
bool sybaseRoundTrip(const char* buildDir, std::ostream& out);

#endif
