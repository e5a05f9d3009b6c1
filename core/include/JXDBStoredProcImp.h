#ifndef JXDBSTOREDPROCIMP_H
#define JXDBSTOREDPROCIMP_H

#include "JXCString.h"
#include "JXDBArgList.h"
#include "JXDBColumn.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBRefCounted.h"
#include "JXDBSchema.h"
#include "JXDBStatus.h"
#include "JXDBValue.h"

class JXDBResultImp;

// Base of an access library's stored procedure. It keeps its database alive and holds what both
// libraries fill: the parameter schema paramSchema_, one argument slot per parameter paramValues_,
// paramsKnown_ (1 once the parameters were read), the cached text procText_, the return value
// returnValue_ with returnValueFetched_, and the position of the next argument.
//
// Virtual operations in slot order (after the status's): database, name, status, text, params,
// exists, execute, drop, fetchReturnParams, returnValue, setPosition, paramIndex, isNull,
// addParamValue.
class JXDBStoredProcImp : public JXDBStatus, public JXDBRefCounted {
public:
    JXDBStoredProcImp(const JXDBDatabase& database, const JXCString& name, const JXDBStatus& status);
    ~JXDBStoredProcImp() override;

    virtual JXDBDatabase database() const;
    virtual JXCString name() const;
    virtual JXDBStatus status() const;
    virtual JXCString text(const JXDBConnection& connection, int force) = 0;
    virtual JXDBSchema params(const JXDBConnection& connection, int force) = 0;
    virtual int exists(const JXDBConnection& connection, int force) = 0;
    // A new result (owned by the caller).
    virtual JXDBResultImp* execute(const JXDBConnection& connection) = 0;
    virtual JXDBStatus drop(const JXDBConnection& connection) = 0;
    virtual JXDBStatus fetchReturnParams() = 0;
    virtual JXDBValue returnValue() = 0;
    // Makes parameter `position` the next to take a value (ignored when negative).
    virtual void setPosition(int position);
    // Position of the parameter `name` (ignoring ASCII case), or -1.
    virtual int paramIndex(const JXCString& name) const;
    virtual int isNull(int position) = 0;
    // Default: nothing while this object's status is not valid; the parameters are read first when
    // not known (params on a new connection of the database); then the slot at the position takes
    // (value, direction, address) and the position advances. The direction is requestedDirection()
    // when one was given, else the parameter's own; for NoParamType it is InOut when an address is
    // given, else In. Past the last parameter: InvalidPosition ("JXDBStoredProc", name) on this
    // object's status. Returns a copy of the status.
    virtual JXDBStatus addParamValue(const JXDBValue& value, void* address);

    // addParamValue with the direction given (NoParamType: none given). It goes through the
    // virtual addParamValue(value, address), so a library's own form runs; while it runs,
    // requestedDirection() answers `direction`.
    JXDBStatus addParamValue(const JXDBValue& value, void* address, JXDBColumn::ParamType direction);
    // Position back to 0; the slots keep their values.
    void reset() noexcept { position_ = 0; }
    int position() const noexcept { return position_; }
    // The direction the caller of the current addParamValue gave; NoParamType when none was given.
    JXDBColumn::ParamType requestedDirection() const noexcept { return requestedDirection_; }

protected:
    JXDBSchema paramSchema_;
    JXDBArgList paramValues_;
    int paramsKnown_;
    JXCString procText_;
    JXDBValue returnValue_;
    int returnValueFetched_;
    int position_;

private:
    JXDBDatabase database_;
    JXCString name_;
    JXDBColumn::ParamType requestedDirection_ = JXDBColumn::NoParamType;
};

#endif
