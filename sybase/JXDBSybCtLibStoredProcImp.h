// A stored procedure of a Sybase server: found in the catalog, described, dropped and called as
// an RPC.
#ifndef JXDB_SYBCTLIB_STORED_PROC_IMP_H
#define JXDB_SYBCTLIB_STORED_PROC_IMP_H

#include <ctpublic.h>

#include "JXDBShiftableRow.h"
#include "JXDBStoredProcImp.h"

class JXDBParamValue;
class JXDBSybCtLibData;
class JXDBSybCtLibDataSink;

// The procedure is named [db.][owner.]object[;group]. Its existence, parameters and text come from
// the catalog of the database the name gives (sysobjects, sysusers, syscolumns, systypes,
// syscomments of [db.]dbo, master.dbo.syslogins), looked for as the named owner's (with none, as
// the current user's), then as dbo's; the parameters finally also as dbo's in the system
// procedure database, with the connection switched there for the look-up and back. A name that is
// not a procedure name (the core's name check) is refused with InvalidUsage and nothing about it
// is ever sent.
//
// An execution sends one RPC with every parameter the catalog gives, in order, from the argument
// slots: set values are sent with their own types (a null one, or one of no type, as NULL), unset
// ones as NULL; Out and InOut arguments ask for their values back, which reach the variables
// given with them. The result sets are read through the result execute returns; then
// fetchReturnParams (or returnValue) reads the returned parameters and the return status, in
// whichever order the server sends them, and discards rows not read. Each execution starts
// afresh: its result sets, returned values and return status are its own.
class JXDBSybCtLibStoredProcImp : public JXDBStoredProcImp {
public:
    // Whose procedure a look-up looks for.
    enum UseDboName {
        DboOwner = 0,           // dbo's, whatever the name says
        GivenOwner = 1,         // the named owner's; with none, the current user's
        GivenOwnerThenDbo = 2,  // as GivenOwner, then as DboOwner when nothing is found
        DboInSystemProcs = 3    // dbo's in the system procedure database
    };

    // Reads the parameters on `connection` (params(connection, 0)), unless the name is refused.
    JXDBSybCtLibStoredProcImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status,
                              const JXDBConnection& connection);
    ~JXDBSybCtLibStoredProcImp() override;
    JXDBSybCtLibStoredProcImp(const JXDBSybCtLibStoredProcImp&) = delete;
    JXDBSybCtLibStoredProcImp& operator=(const JXDBSybCtLibStoredProcImp&) = delete;

    // The procedure's text (do_text with GivenOwnerThenDbo): its comment rows of its group (1
    // without one) joined in order; empty, with NotFound naming it in this object's status, when
    // there is none.
    JXCString text(const JXDBConnection& connection, int force) override;
    // The parameters, as found by the first of GivenOwner, DboOwner, DboInSystemProcs under which
    // the procedure exists; what is known already when it exists under none of them.
    JXDBSchema params(const JXDBConnection& connection, int force) override;
    // 1 when the procedure exists (do_exists with GivenOwnerThenDbo).
    int exists(const JXDBConnection& connection, int force) override;

    // Sends the call and reads up to its first result set (or its returned parameters or status).
    // The new result (owned by the caller) carries the outcome: NotConnected, sending nothing,
    // on a dead, closed or unbound connection; InvalidUsage for a refused name; TypeConversion
    // naming the parameter, sending nothing, for an argument CS-Library cannot convert; else what
    // Client-Library and the server said. Reads the parameters first (on a new connection of the
    // database) when they are not known.
    JXDBResultImp* execute(const JXDBConnection& connection) override;
    // DROP PROCEDURE and the name as given; once done, nothing the catalog said of the procedure
    // is kept. The connection's status when it is not valid; Missing ("Drop Procedure",
    // "procedure name") for an empty name, the database's status when it is not valid,
    // InvalidUsage for a refused name (nothing sent); else the status of the statement's result.
    JXDBStatus drop(const JXDBConnection& connection) override;
    // Reads the rest of the latest execution's results once: discards rows not read, copies the
    // returned parameters into the variables bound to them and reads the return status. Returns
    // the outcome of the call: what went wrong while it was sent or while its results were read
    // (a value longer than it was bound for is VendorLib naming the parameter, a returned value
    // the variable cannot take TypeConversion), else Ok; failures read here are recorded in this
    // object's status too. Without an execution, the connection's status (nothing read); on a
    // dead connection NotConnected (the connection is let go); once a later statement has been
    // sent on the connection, InvalidUsage. Later calls read nothing and return the same.
    JXDBStatus fetchReturnParams() override;
    // The return status of the latest execution, read with fetchReturnParams when it was not yet;
    // a null value when there was none.
    JXDBValue returnValue() override;
    // 1 when parameter `position` was sent or came back NULL (or an empty text or binary); 0
    // before the first execution. InvalidPosition ("JXDBStoredProc", name) in this object's
    // status, and 0, outside the parameters.
    int isNull(int position) override;

    // The look-ups under one owner mode. do_exists: 0 when found, else the recorded state (2);
    // without force a found procedure answers 0 without a query. do_params: the parameters,
    // read when not known (force: always). do_text: the text, read when not cached (force:
    // always).
    int do_exists(const JXDBConnection& connection, int force, UseDboName mode);
    JXDBSchema do_params(const JXDBConnection& connection, int force, UseDboName mode);
    JXCString do_text(const JXDBConnection& connection, int force, UseDboName mode);

private:
    // Initiates the RPC on `command` with the arguments and sends it; 0, with the reason in
    // `result` and nothing sent, when an argument cannot be converted.
    int do_execute(const JXDBConnection& connection, CS_COMMAND* command, JXDBStatus& result);
    // Walks the rest of the RPC's results into `walk`; 1 when it reached their end.
    int do_ctresults(CS_COMMAND* command, JXDBStatus& walk);
    // Describes, binds and reads the current parameter or status result into a new `sink` (the
    // one it held is destroyed), then drains it; 1 when a row came into `row`. A value cut to fit
    // is reported in `walk`.
    int bindAndFetchReturns(CS_COMMAND* command, JXDBSybCtLibDataSink*& sink, JXDBShiftableRow* row,
                            JXDBStatus& walk);
    // Writes the argument of `slot` into element 0 of `data` by the column's type, with its
    // length and indicator: 1 when a value was written, 0 for a null or nothing to write, -1
    // when CS-Library could not convert it.
    int copyValueToPrimitive(const JXDBConnection& connection, JXDBSybCtLibData* data, JXDBParamValue* slot);
    // Matches returned parameter i to the parameter of the call of the same name, copying its
    // indicator and length there: 1 when that parameter has a variable bound (data is then it).
    int paramBound(int i, JXDBSybCtLibData*& data);
    // Ok when the name is a procedure name; else its refusal.
    JXDBStatus nameCheck() const;
    // A valid status with this object's handler and tracer.
    JXDBStatus freshStatus() const;

    int existsState_;
    JXDBConnection connection_;
    JXDBSybCtLibDataSink* returnSink_;
    JXDBSybCtLibDataSink* paramSink_;
    // The statement of the latest execution on its connection's system handle.
    unsigned long statement_;
    // What went wrong while the latest execution was sent (Ok when nothing did).
    JXDBStatus sendStatus_;
    // Whether the latest execution's results have been read to their end, and with what outcome.
    bool resultsRead_;
    JXDBStatus fetchStatus_;
};

#endif
