#ifndef JXDBSTOREDPROC_H
#define JXDBSTOREDPROC_H

#include "JXCString.h"
#include "JXDBColumn.h"
#include "JXDBHandle.h"
#include "JXDBStatus.h"

class JXDBConnection;
class JXDBDatabase;
class JXDBResult;
class JXDBSchema;
class JXDBStoredProcImp;
class JXDBValue;

// Handle of a stored procedure: its text, parameters and existence, and its execution with
// argument values given in parameter order. Made by JXDBDatabase::storedProc.
class JXDBStoredProc : public JXDBHandle {
public:
    JXDBStoredProc();
    explicit JXDBStoredProc(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBStoredProc(JXDBStoredProcImp* imp);

    JXDBStoredProcImp* imp() const noexcept { return imp_; }
    bool isValid() const;
    JXDBStatus status() const;
    JXCString name() const;
    JXDBDatabase database() const;

    // The procedure's source text; the form without a connection uses a new connection of the
    // database. force 1 reads it again.
    JXCString text(const JXDBConnection& connection, int force = 0) const;
    JXCString text(int force = 0) const;
    JXDBSchema params(const JXDBConnection& connection, int force = 0) const;
    int exists(const JXDBConnection& connection, int force = 0) const;

    // The next argument: `value`, with `address` the variable that receives a returned value
    // (null for none). Without a direction the parameter's own is used; a parameter of unknown
    // direction counts as InOut when an address is given, else In.
    JXDBStatus addParamValue(const JXDBValue& value, void* address = nullptr) const;
    JXDBStatus addParamValue(const JXDBValue& value, void* address, JXDBColumn::ParamType direction) const;
    // Make parameter `position` (from 0) the next one to take a value.
    void setPosition(int position) const;
    // Position of the parameter `name`, or -1.
    int paramIndex(const JXCString& name) const;

    JXDBResult execute(const JXDBConnection& connection) const;
    // After the result sets were read: deliver returned values into the bound variables.
    JXDBStatus fetchReturnParams() const;
    JXDBValue returnValue() const;
    int isNull(int position) const;
    JXDBStatus drop(const JXDBConnection& connection) const;

private:
    JXDBStoredProcImp* imp_;
};

#endif
