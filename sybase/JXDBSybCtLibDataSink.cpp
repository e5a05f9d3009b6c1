/*
 * Carries the rows of a Client-Library result set from the network library's arrays to core
 * values, and from there to application variables. jxdbSetupDataSink describes the columns and
 * builds the sink, bind hands the column buffers to the command, and fetchRow then gives out one
 * row per call, refilling the arrays through fetchArray when they are used up. The position in the
 * array, currentRow_ against rowsRead_, ties these steps together. bind has to succeed before the
 * first fetch, and fetchRowToApp works on a row that was already filled.
 */
#include "JXDBSybCtLibDataSink.h"

#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibData.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBSybCtLibValue.h"

namespace {

// The array size and the current row are kept in int16_t members, so a larger array could not be
// counted.
const long LargestArraySize = 32767;
// Bind arrays of one reader stay below this, whatever the rows-per-fetch setting.
const long LargestArrayBytes = 16L * 1024 * 1024;
// Money is fetched as a decimal of this precision and scale.
const CS_INT MoneyPrecision = 22;
const CS_INT MoneyScale = 4;

JXDBSybCtLibSystemHandle* handleOf(const JXDBConnection& connection)
{
    // Null when the connection has no system handle or one of another kind; initialize then works
    // with a null context, the default text limit and one row.
    return dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle());
}

}  // namespace

JXDBSybCtLibDataSink::JXDBSybCtLibDataSink(opType kind, const JXDBConnection& connection, CS_COMMAND* command,
                                           const JXDBSchema& schema)
    : kind_(kind),
      schema_(schema),
      connection_(connection),
      command_(command),
      context_(nullptr),
      arraySize_(1),
      rowsRead_(0),
      currentRow_(-1),
      failedRow_(-1),
      cutColumn_(-1)
{
    initialize();
}

JXDBSybCtLibDataSink::~JXDBSybCtLibDataSink()
{
    // The list owns the column objects; the pointers in plans_ are borrowed from it.
    data_.clearAndDestroy();
}

void JXDBSybCtLibDataSink::initialize()
{
    JXDBSybCtLibSystemHandle* handle = handleOf(connection_);
    if (handle)
        context_ = handle->cscontext();
    const long textLimit = handle ? handle->textLimit() : JXDBSybCtLibSystemHandle::DefaultTextLimit;
    if (kind_ == ReaderOp && handle && handle->rowsPerFetch() > 1) {
        long rows = handle->rowsPerFetch() < LargestArraySize ? handle->rowsPerFetch() : LargestArraySize;
        long rowBytes = 0;
        for (unsigned i = 0; i < schema_.entries(); ++i)
            rowBytes += JXDBSybCtLibData::elementBytes(schema_[i].type(),
                                                       JXDBSybCtLibData::valueLength(schema_[i], textLimit)) +
                        6;
        // With 1000 rows asked for and 40007 bytes per row, the product 40007000 passes 16777216,
        // so 419 rows are used. A row wider than the whole limit still gets an array of one.
        if (rowBytes > 0 && rows * rowBytes > LargestArrayBytes)
            rows = LargestArrayBytes / rowBytes > 1 ? LargestArrayBytes / rowBytes : 1;
        arraySize_ = static_cast<int16_t>(rows);
    }
    // data_ and plans_ are filled in schema order, so one index means the same column in all
    // three.
    for (unsigned i = 0; i < schema_.entries(); ++i) {
        JXDBSybCtLibData* column = new JXDBSybCtLibData(schema_[i], arraySize_, textLimit);
        data_.append(column);
        JXDBValue::ValueType type = column->column().type();
        plans_.push_back(ColumnPlan{column, type, column->column().nativeType(), column->elementLength(),
                                    JXDBSybCtLibValue::toSybBindType(type) == CS_CHAR_TYPE});
    }
}

JXDBSybCtLibData* JXDBSybCtLibDataSink::data(unsigned i) const
{
    return static_cast<JXDBSybCtLibData*>(data_.at(i));
}

int JXDBSybCtLibDataSink::bind()
{
    CS_DATAFMT format = {};
    format.count = arraySize_;
    format.locale = nullptr;
    // Starting from failure makes a result without columns answer 0.
    CS_RETCODE rc = CS_FAIL;
    for (unsigned i = 0; i < entries(); ++i) {
        JXDBSybCtLibData* column = data(i);
        format.maxlength = column->elementLength();
        format.datatype = JXDBSybCtLibValue::toSybBindType(column->column().type());
        format.format = format.datatype == CS_CHAR_TYPE ? CS_FMT_NULLTERM : CS_FMT_UNUSED;
        int native = column->column().nativeType();
        // CS_SRC_VALUE takes precision and scale from the column itself. Money columns get the
        // fixed pair instead, and types other than decimal pass through the same branch, where the
        // two fields do not matter.
        if (format.datatype == CS_DECIMAL_TYPE && native != CS_MONEY_TYPE && native != CS_MONEY4_TYPE) {
            format.precision = CS_SRC_VALUE;
            format.scale = CS_SRC_VALUE;
        } else {
            format.precision = MoneyPrecision;
            format.scale = MoneyScale;
        }
        // Client-Library numbers columns from 1 and keeps these addresses for later fetches, so
        // the buffers must stay in place while the command is being fetched from.
        if (ct_bind(command_, static_cast<CS_INT>(i + 1), &format, column->buffer(), column->lengths(),
                    column->indicators()) != CS_SUCCEED)
            return 0;
        rc = CS_SUCCEED;
    }
    return rc == CS_SUCCEED ? 1 : 0;
}

CS_RETCODE JXDBSybCtLibDataSink::fetchArray()
{
    currentRow_ = -1;
    failedRow_ = -1;
    cutColumn_ = -1;
    CS_INT read = 0;
    CS_RETCODE rc = ct_fetch(command_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &read);
    // Held to the array size so that no row index can run past the buffers.
    rowsRead_ = read < 0 ? 0 : read > arraySize_ ? arraySize_ : read;
    // The row ct_fetch failed is the last one it read; those before it are whole.
    if (rc == CS_ROW_FAIL && rowsRead_ > 0) {
        // If 5 rows were read, row 4 is the failed one and rows 0 to 3 are still handed out. A
        // failure with no row read falls to the next test and is returned with nothing to hand
        // out.
        failedRow_ = rowsRead_ - 1;
        return rc;
    }
    if (rc != CS_SUCCEED) {
        rowsRead_ = 0;
        return rc;
    }
    // A success without rows is turned into the end of data, so after CS_SUCCEED fetchRow can rely
    // on slot 0 being filled.
    return rowsRead_ < 1 ? CS_END_DATA : CS_SUCCEED;
}

bool JXDBSybCtLibDataSink::cut(int index)
{
    cutColumn_ = -1;
    for (size_t i = 0; i < plans_.size(); ++i) {
        // A positive indicator is the full length of a value that did not fit; 0 means it fitted
        // and -1 that it is null. The search stops at the first such column.
        if (plans_[i].data->indicators()[index] > 0) {
            cutColumn_ = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

CS_RETCODE JXDBSybCtLibDataSink::fetchRow(JXDBShiftableRow* row)
{
    if (needsFetch()) {
        CS_RETCODE rc = fetchArray();
        if (rc != CS_SUCCEED && !(rc == CS_ROW_FAIL && failedRow_ >= 0))
            return rc;
    }
    const int index = currentRow_ + 1;
    // A cut value is caught by its indicator even where ct_fetch let the row pass.
    if (cut(index) || index == failedRow_) {
        // Stepping onto the failed row lets the next call go on after it instead of failing on it
        // again.
        currentRow_ = static_cast<int16_t>(index);
        return CS_ROW_FAIL;
    }
    for (const ColumnPlan& plan : plans_) {
        JXDBSybCtLibData* column = plan.data;
        // A reference, so the corrected length stays in the array for isNull to read: "abc"
        // arrives as 4 and becomes 3, an empty text arrives as 1 and becomes 0. Each slot may pass
        // here only once per fetch, or the terminator would be taken off twice.
        CS_INT& length = column->lengths()[index];
        // The copied length of a null-terminated text counts the terminator; a null has none.
        if (plan.terminated && length > 0)
            length -= 1;
        if (column->indicators()[index] == -1)
            length = 0;
        // Filled in the row's own slot: a slot of the column's kind keeps its buffers row after row.
        JXDBSybCtLibValue::assign(row->nextSlot(), context_, plan.type, plan.nativeType, column->buffer(), length,
                                  index, plan.elementLength);
    }
    currentRow_ = static_cast<int16_t>(index);
    return CS_SUCCEED;
}

void JXDBSybCtLibDataSink::bindApp(int i, JXDBValue::ValueType type, void* address)
{
    if (i < 0 || static_cast<unsigned>(i) >= entries())
        return;
    data(static_cast<unsigned>(i))->bindApp(type, address);
}

int JXDBSybCtLibDataSink::fetchRowToApp(JXDBShiftableRow* row)
{
    for (unsigned i = 0; i < entries(); ++i) {
        JXDBSybCtLibData* column = data(i);
        // Every column is shifted out of the row, bound or not, because the next shift must yield
        // the next column. When a copy fails, variables of earlier columns already hold the new
        // row's values.
        JXDBValue value;
        *row >> value;
        // A column bound from a later position (setPosition) gets its value too.
        if (column->appBound() &&
            !JXDBSybCtLibValue::convertAndCopyValue(value, column->appType(), column->appAddress()))
            return 0;
    }
    return 1;
}

int JXDBSybCtLibDataSink::unbindApp()
{
    for (unsigned i = 0; i < entries(); ++i)
        data(i)->unbindApp();
    return static_cast<int>(entries());
}

int JXDBSybCtLibDataSink::isNull(int i) const
{
    if (i < 0 || static_cast<unsigned>(i) >= entries())
        return 0;
    JXDBSybCtLibData* column = data(static_cast<unsigned>(i));
    // Before the first fetch slot 0 is still zero-filled, so its length of 0 answers 1. fetchArray
    // also sets the current row back to -1, so after the end of the data slot 0 is read again.
    int index = currentRow_ < 0 ? 0 : currentRow_;
    return column->indicators()[index] == -1 || column->lengths()[index] == 0 ? 1 : 0;
}

void jxdbSetupDataSink(CS_COMMAND* command, const JXDBConnection& connection, JXDBSybCtLibDataSink*& sink,
                       JXDBSybCtLibDataSink::opType kind)
{
    // Stays 0 if ct_res_info does not fill it; the sink then has no columns and its bind answers
    // 0.
    CS_INT count = 0;
    ct_res_info(command, CS_NUMDATA, &count, sizeof count, nullptr);
    JXDBSchema schema;
    for (CS_INT item = 1; item <= count; ++item)
        schema.appendColumn(jxdbDescribeColumn(command, item, 1));
    // The pointer passed in is overwritten, not deleted, so a sink it already held must be
    // released by the caller first.
    sink = new JXDBSybCtLibDataSink(kind, connection, command, schema);
}
