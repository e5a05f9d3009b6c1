/*
 * Times the insertion of generated rows through a table's inserter, one transaction per benchmark
 * iteration. The caller's emptying step runs with the clock stopped; making the inserter, building
 * each row, executing it and committing are all timed. The rows come from rowName and rowBorn,
 * which the baselines use too, so the times compare like with like.
 */
#include "core_writes.h"

#include <cstdint>
#include <ctime>

#include "JXDBInserter.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "write_baselines.h"

namespace writebench {

namespace {

// The values streamed in insertThroughCore carry no column names, so they must follow this order.
JXDBSchema writeColumns()
{
    JXDBSchema columns;
    columns.appendColumn(JXDBColumn("ID", JXDBValue::Long));
    columns.appendColumn(JXDBColumn("NAME", JXDBValue::String));
    columns.appendColumn(JXDBColumn("BORN", JXDBValue::DateTime));
    return columns;
}

}  // namespace

void insertThroughCore(benchmark::State& state, const JXDBConnection& connection, const JXDBTable& table,
                       const std::function<void()>& empty, bool clearEachRow)
{
    const long rows = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        empty();
        state.ResumeTiming();
        connection.beginTransaction();
        JXDBInserter inserter = table.inserter(writeColumns());
        for (long i = 1; i <= rows; ++i) {
            std::tm born = rowBorn(i);
            if (clearEachRow)
                inserter.clearValues();
            // std::tm counts years from 1900 and months from 0: row 1 holds 51 and 1, passed on as
            // 1951 and 2.
            inserter << JXDBValue::makeLong(static_cast<int32_t>(i)) << JXDBValue(JXCString(rowName(i)))
                     << JXDBValue(JXDBDateTime(born.tm_year + 1900, static_cast<unsigned>(born.tm_mon + 1),
                                               static_cast<unsigned>(born.tm_mday), static_cast<unsigned>(born.tm_hour),
                                               static_cast<unsigned>(born.tm_min), static_cast<unsigned>(born.tm_sec)));
            JXDBResult inserted = inserter.execute(connection);
            if (!inserted.isValid()) {
                state.SkipWithError(inserted.status().message().data());
                break;
            }
        }
        connection.commitTransaction();
    }
}

}  // namespace writebench
