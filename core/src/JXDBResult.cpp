/*
 * Answers questions about an executed statement by passing them to an implementation that the base
 * handle keeps alive. Without one, the status and table carry the unbound status, the connection
 * is a default one and the row count is -1.
 */
#include "JXDBResult.h"

#include "JXDBAllocation.h"
#include "JXDBConnection.h"
#include "JXDBResultImp.h"
#include "JXDBTable.h"
#include "JXDBTableImp.h"
#include "JXDBUnbound.h"

JXDBResult::JXDBResult() : JXDBResult(jxdbUnboundStatus("JXDBResult")) {}

JXDBResult::JXDBResult(const JXDBStatus& status) : JXDBHandle(status), imp_(nullptr) {}

JXDBResult::JXDBResult(JXDBResultImp* imp)
    : JXDBHandle(imp, [] { return jxdbUnboundStatus("JXDBResult"); }), imp_(imp)
{
}

bool JXDBResult::isValid() const
{
    return jxdbAllocating("isValid", nullptr, [&] { return imp_ && imp_->status().isValid(); });
}

JXDBStatus JXDBResult::status() const
{
    return jxdbAllocating("status", nullptr, [&] { return imp_ ? imp_->status() : unboundStatus(); });
}

JXDBConnection JXDBResult::connection() const
{
    return jxdbAllocating("connection", imp_, [&] { return imp_ ? imp_->connection() : JXDBConnection(); });
}

JXDBTable JXDBResult::table() const
{
    return jxdbAllocating("table", imp_, [&] {
        if (!imp_)
            return JXDBTable(unboundStatus());
        // Null means the result has no table. The caller then gets a table carrying the result's
        // status, so it can check the table alone and still find the error.
        JXDBTableImp* table = imp_->tableImp();
        return table ? JXDBTable(table) : JXDBTable(imp_->status());
    });
}

long JXDBResult::rowCount() const
{
    return jxdbAllocating("rowCount", imp_, [&] { return imp_ ? imp_->rowCount() : -1L; });
}
