// A PL/SQL procedure or function of an Oracle server, called by name.
#ifndef JXDB_ORACLE_STORED_PROC_IMP_H
#define JXDB_ORACLE_STORED_PROC_IMP_H

#include <memory>
#include <vector>

#include "JXDBStoredProcImp.h"
#include "JXOrdered.h"

class JXDBOracleData;
class JXDBOracleProcedureCursors;

// Describes the procedure's parameters with odessp when it is built, collects argument values and
// application variables, and calls the procedure through an anonymous block that passes the
// arguments by name:
//
//   BEGIN
//   :0 := F(A => :001,C => :003);
//   END;
//
// (":0 := " for a function; a parameter takes part when it was given a value, and every
// cursor-variable parameter does). The block is parsed and bound once on the connection cursor
// and run again as long as it is still there (parsed again when another statement replaced it);
// each execution hands back a result whose first tables are the rows of the cursor-variable
// parameters, in parameter order. OUT values reach the
// application's variables through fetchReturnParams, a function's value through returnValue.
//
// The name must be an SQL name (one to four dotted parts); any other name is refused with
// InvalidUsage before anything reaches the server, and the procedure then does nothing. A name
// the server does not know is no error: the procedure does not exist and has no parameters.
class JXDBOracleStoredProcImp : public JXDBStoredProcImp {
public:
    // Describes the parameters (and the rows of cursor-variable parameters) on `connection`.
    JXDBOracleStoredProcImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status,
                            const JXDBConnection& connection);
    // Frees the parameter buffers; the cursor variables are closed once no result holds them.
    ~JXDBOracleStoredProcImp() override;

    // The source text from ALL_SOURCE, its lines in order, cached; force 1 reads it again. Empty
    // when the procedure has no text (no error); a failed catalog query records its failure.
    JXCString text(const JXDBConnection& connection, int force) override;
    // The parameters (not the return value) in order, with their directions; force 1 describes
    // the procedure again.
    JXDBSchema params(const JXDBConnection& connection, int force) override;
    // 1 when the server describes the procedure; force 1 asks again.
    int exists(const JXDBConnection& connection, int force) override;
    // Runs the call with the values given since the last execution (with none given, the call
    // before again, with the buffers as they are); the result carries its status (a failed call
    // never reports success) and hands out the cursor variables' rows, then the table of the
    // connection cursor. The values are then cleared; the application variables stay bound.
    JXDBResultImp* execute(const JXDBConnection& connection) override;
    // DROP FUNCTION or DROP PROCEDURE name; afterwards the procedure is known not to exist.
    JXDBStatus drop(const JXDBConnection& connection) override;
    // After a successful execution: delivers each OUT and IN OUT value into its application
    // variable. Returns the procedure's status.
    JXDBStatus fetchReturnParams() override;
    // A function's value from its last successful execution (null before one, and for a
    // procedure), after delivering the OUT values.
    JXDBValue returnValue() override;
    // Whether parameter `index` (from 0) holds NULL; InvalidPosition outside the parameters.
    int isNull(int index) override;
    // The next parameter that takes a value (cursor variables are passed over) gets `value`;
    // `address`, when given, is the variable that receives the parameter's returned value (its
    // type is the value's). The direction is the one the caller gave, else the parameter's: only
    // OUT and IN OUT parameters deliver. Past the last parameter: InvalidPosition. A procedure
    // whose parameters the server cannot describe takes no values (Ok).
    JXDBStatus addParamValue(const JXDBValue& value, void* address) override;
    using JXDBStoredProcImp::addParamValue;

    // Describes `name` on `connection` into a new schema and new buffers, recording failures in
    // `status`; with `withCursors`, also the rows of the cursor-variable parameters.
    JXDBSchema getParams(const JXCString& name, const JXDBConnection& connection, JXDBStatus* status,
                         int withCursors);
    // The call block for the values given since the last execution (with none given, the block
    // of the last execution again); empty when the status is not valid.
    JXCString asString();
    // Binds the return value and the parameters of that block, parsed on the connection cursor.
    void bind(const JXDBConnection& connection);
    // Clears the values given (not the application variables) and goes back to the first
    // parameter.
    void reset();
    // Writes the described columns of each cursor variable to standard output (a diagnostic).
    void print(const JXDBConnection& connection);

    // Rows in a describe, and bytes of an argument name in it.
    static constexpr unsigned DescribeEntries = 512;
    static constexpr unsigned ArgumentNameBytes = 30;

private:
    // The state of the procedure on the server.
    enum Existence { Exists = 0, DoesNotExist = 1, NotKnown = 2 };

    JXDBOracleData* paramAt(size_t i) const;
    // Records `failure` as this procedure's error (the first error is kept).
    void adopt(const JXDBStatus& failure);
    // False, after recording why in `status`, when `name` is no SQL name.
    static bool nameAccepted(const JXCString& name, JXDBStatus* status);
    // Whether the block is still the statement parsed and bound on `connection`'s cursor.
    bool stillPrepared(const JXDBConnection& connection) const;
    void destroyBuffers();
    // Which parameters the block passes (asString): those given values, and the cursor variables.
    std::vector<char> passed() const;

    JXOrdered paramData;
    int prepared = 0;
    int existence = NotKnown;
    int hasParamInfo = 1;
    std::unique_ptr<JXDBOracleData> returnData;
    // The rows of each cursor-variable parameter, as the first describe found them.
    std::vector<JXDBSchema> cursorSchemas;
    int cursorCount = 0;
    int executed = 0;
    // The areas the block is bound to; replaced when an earlier result still holds them.
    std::shared_ptr<JXDBOracleProcedureCursors> cursors;
    // The parameters the block last parsed passes.
    std::vector<char> inBlock;
    // Where and when the block was last parsed and bound.
    JXDBConnection preparedOn;
    unsigned long preparedGeneration = 0;
};

#endif
