#ifndef JXDBCURSORIMP_H
#define JXDBCURSORIMP_H

#include "JXCString.h"
#include "JXDBConnection.h"
#include "JXDBCursor.h"
#include "JXDBRefCounted.h"
#include "JXDBSchema.h"
#include "JXDBStatus.h"
#include "JXDBValue.h"

// Base of an access library's cursor: type, access, the SELECT text, the connection (kept alive)
// and the columns, which the subclass fills (schema_). Every cursor gets a name of its own,
// "jxdbcursor" and a number, usable as an SQL name.
//
// Virtual operations in slot order (after the status's): name, type, access, connection, schema,
// fetchRow, updateRow, deleteRow, insertRow, appendValue, setPosition (2), unbind, isNull.
class JXDBCursorImp : public JXDBStatus, public JXDBRefCounted {
public:
    JXDBCursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access, const JXCString& sql,
                  const JXDBConnection& connection, const JXDBStatus& status);
    ~JXDBCursorImp() override;

    virtual JXCString name() const;
    virtual JXDBCursor::CursorType type() const;
    virtual JXDBCursor::CursorAccess access() const;
    virtual JXDBConnection connection() const;
    virtual JXDBSchema schema() const;
    virtual JXDBStatus fetchRow(JXDBCursor::CursorPosition position, int offset) = 0;
    virtual JXDBStatus updateRow(const JXCString& tableName) = 0;
    virtual JXDBStatus deleteRow(const JXCString& tableName) = 0;
    virtual JXDBStatus insertRow(const JXCString& tableName) = 0;
    // Bind the next column to the application variable at `address` of `type`.
    virtual void appendValue(JXDBValue::ValueType type, void* address) = 0;
    virtual JXDBStatus setPosition(int position) = 0;
    virtual JXDBStatus setPosition(const JXCString& name) = 0;
    virtual void unbind() = 0;
    virtual int isNull(unsigned position) = 0;

    // The SELECT text the cursor was made with.
    const JXCString& sql() const noexcept { return sql_; }
    void setSchema(const JXDBSchema& schema) { schema_ = schema; }

protected:
    JXDBSchema schema_;

private:
    JXCString name_;
    JXDBCursor::CursorType type_;
    JXDBCursor::CursorAccess access_;
    JXCString sql_;
    JXDBConnection connection_;
};

#endif
