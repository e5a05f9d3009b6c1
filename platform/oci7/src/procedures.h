// Stored procedures and functions, kept in their schema's OCI7$OBJECTS (status VALID or INVALID),
// OCI7$SOURCE (one row per line of the text, each with its line feed) and OCI7$ARGUMENTS (the
// rows odessp reports); and the native procedures of the test interface.
#ifndef OCI7_PROCEDURES_H
#define OCI7_PROCEDURES_H

#include <oci7_test.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "errors.h"
#include "plsql.h"

namespace oci7 {

// One row of a procedure's description.
struct DescribedArgument {
    int position = 0;  // from 1; 0 is a function's return value
    int level = 0;     // 0 a parameter; 1 the record of a cursor variable's rows, 2 its fields
    std::string name;
    int type = 0;
    int mode = 0;  // 0 IN, 1 OUT, 2 IN OUT
    int length = 0;
    int precision = 0;
    int scale = 0;
    bool defaulted = false;
};
using DescribedColumns = std::vector<DescribedArgument>;

// The record entry odessp reports between a cursor variable and its fields.
const int kRecordType = 250;

// The rows that describe a definition; `cursorColumns[i]` are the fields of the rows parameter i
// returns when it is a cursor variable (level 2; empty when not known).
std::vector<DescribedArgument> describedArguments(const ProcedureDefinition& d,
                                                  const std::vector<DescribedColumns>& cursorColumns);

// Stores a procedure made now, replacing one of the same name.
Failure storeProcedure(sqlite3* db, const std::string& schema, const ProcedureDefinition& d, long long id, bool valid,
                       const std::vector<DescribedArgument>& arguments);
// Drops a procedure or function: 4043 when the schema has none of that kind and name.
Failure dropProcedure(sqlite3* db, const std::string& schema, const std::string& name, bool isFunction);
// The kind of a stored object of that name ("PROCEDURE", "FUNCTION"), or "".
std::string procedureKind(sqlite3* db, const std::string& schema, const std::string& name);

// The native procedures of the test interface, by server directory, owner and name.
void registerNative(const std::string& serverDir, const oci7test::NativeProcedure& p);
void clearNatives();

struct Procedure {
    std::string owner;
    std::string name;
    bool isFunction = false;
    bool valid = false;
    std::vector<DescribedArgument> arguments;
    ProcedureDefinition definition;                          // a stored one, read from its text
    std::shared_ptr<const oci7test::NativeProcedure> native;  // or a native one
};

// The procedure `name` of a schema (SQLite name `schema`, owned by `owner`): a native one of the
// server first, then a stored one. False when there is none.
bool findProcedure(sqlite3* db, const std::string& serverDir, const std::string& schema, const std::string& owner,
                   const std::string& name, Procedure& out);

}  // namespace oci7

#endif
