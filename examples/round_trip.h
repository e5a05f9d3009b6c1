// One round trip through an access library: create a table from a schema, insert rows, list the
// table from the catalog, change a row through an update cursor, select the rows with the core's
// selector and print them. The same for every library (a step a library does not offer yet is
// shown and passed over); only opening the database differs.
#ifndef SSJSDB_EXAMPLES_ROUND_TRIP_H
#define SSJSDB_EXAMPLES_ROUND_TRIP_H

#include <ostream>

#include "JXDBDatabase.h"

// Runs the round trip on `database` and prints what it does to `out`; false (with the reason
// printed) when a step fails.
bool runRoundTrip(const JXDBDatabase& database, std::ostream& out);

// The Oracle library at `buildDir`/oracle/liboracle-access.so, on a fresh embedded server in a
// temporary directory that is removed afterwards.
bool oracleRoundTrip(const char* buildDir, std::ostream& out);

// The Sybase library at `buildDir`/sybase/libsybase-access.so, the same way.
bool sybaseRoundTrip(const char* buildDir, std::ostream& out);

#endif
