#ifndef JXDBCURSOR_H
#define JXDBCURSOR_H

#include "JXCString.h"
#include "JXDBHandle.h"
#include "JXDBStatus.h"
#include "JXDBValue.h"

class JXDBConnection;
class JXDBCursorImp;
class JXDBSchema;

// Handle of a cursor: a walk over the rows of a SELECT into application variables bound to its
// columns, with positioned update, delete and insert. Made by JXDBDatabase::cursor or
// JXDBTable::cursor. Unbound handles have InvalidUsage.
class JXDBCursor : public JXDBHandle {
public:
    enum CursorType { Sequential = 0, Scrolling = 1 };
    enum CursorAccess { Read = 0, Write = 1 };
    enum CursorPosition { First = 0, Last = 1, Next = 2, Previous = 3, Absolute = 4, Relative = 5 };

    JXDBCursor();
    explicit JXDBCursor(const JXDBStatus& status);
    // Owns `imp` together with its copies.
    explicit JXDBCursor(JXDBCursorImp* imp);

    JXDBCursorImp* imp() const noexcept { return imp_; }
    bool isValid() const;
    JXDBStatus status() const;

    // Bind the next column to the application variable at `address`, which holds a value of
    // `type` (for Long and UnsignedLong an int32_t / uint32_t). The variable must outlive the binding.
    void bind(JXDBValue::ValueType type, void* address) const;
    // Fetch a row into the bound variables.
    JXDBStatus fetchRow(CursorPosition position = Next, int offset = 0) const;
    // Positioned changes of the current row of `tableName`, from the bound variables. A table
    // name that is not an SQL name is refused with InvalidUsage naming it; nothing is sent.
    JXDBStatus updateRow(const JXCString& tableName) const;
    JXDBStatus deleteRow(const JXCString& tableName) const;
    JXDBStatus insertRow(const JXCString& tableName) const;
    // Make column `position` (or the column named `name`) the next one bound.
    JXDBStatus setPosition(int position) const;
    JXDBStatus setPosition(const JXCString& name) const;
    // Forget every binding.
    void unbind() const;
    // Whether column `position` of the current row is null.
    int isNull(unsigned position) const;
    // The cursor's columns and name.
    JXDBSchema schema() const;
    JXCString name() const;

private:
    JXDBCursorImp* imp_;
};

#endif
