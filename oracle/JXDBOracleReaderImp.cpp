/*
 * Reads a query's rows in batches from an OCI cursor and hands them out one by one. The
 * constructor chooses the batch size, defines array buffers for the columns and fetches the first
 * batch; fetchRow() serves rows from the buffers and refills them after a full batch. The cursor
 * is a procedure's own or the one the connection shares, and for the shared one two counters show
 * whether another statement or reader has taken it. An error that arrives together with rows waits
 * in fetchError_ until those rows are out.
 */
#include "JXDBOracleReaderImp.h"

#include <new>

#include "JXDBOracleCallInterface.h"
#include "JXDBOracleColumnData.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBOracleValue.h"
#include "JXDBSchema.h"
#include "JXMessage.h"
#include "ociapr.h"

namespace {

// Per column, the array fetch also carries an indicator and a returned length of each element,
// and the budget keeps room for the column's own bookkeeping.
const unsigned long ElementOverhead = 4;
const unsigned long ColumnOverhead = 28;
const unsigned MaxRowsPerFetch = 32767;

}  // namespace

unsigned JXDBOracleReaderImp::rowsForBudget(unsigned long fetchSize, unsigned columns, unsigned long rowBytes)
{
    unsigned long reserved = ColumnOverhead * columns;
    // Guarded because the unsigned subtraction would wrap to a huge budget. With a fetch size of
    // 10000, 4 columns and 100 bytes a row, 112 bytes are reserved and the 9888 left give 98 rows.
    unsigned long budget = fetchSize > reserved ? fetchSize - reserved : 0;
    unsigned long rows = rowBytes ? budget / rowBytes : 1;
    if (rows > MaxRowsPerFetch)
        return MaxRowsPerFetch;
    return rows == 0 ? 1 : static_cast<unsigned>(rows);
}

JXDBOracleReaderImp::JXDBOracleReaderImp(const JXDBTable& table, const JXDBConnection& connection,
                                         const JXDBStatus& status, cda_def* cursor, unsigned long generation)
    : JXDBReaderImp(table, connection, status),
      procCursor_(cursor),
      handle_(JXDBOracleCallInterface::session(connection)),
      generation_(generation)
{
    JXDBSchema schema = table.schema();
    if (schema.entries() == 0 || !isValid())
        return;
    if (!handle_) {
        setError(JXDBStatus::NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return;
    }
    // Taking the present count makes the check below turn on the parse count alone; this reader's
    // own run is still to come.
    executedAt_ = handle_->executeGeneration();
    if (!queryStillThere())
        return;

    unsigned long rowBytes = 0;
    for (unsigned i = 0; i < schema.entries(); ++i) {
        const JXDBColumn& column = schema[i];
        if (column.nativeType() == JXDBOracleType::Long || column.nativeType() == JXDBOracleType::LongRaw) {
            // Each long value is read with further calls for its own row.
            rowsPerFetch_ = 1;
            hasLong_ = true;
            break;
        }
        rowBytes += static_cast<unsigned long>(JXDBOracleValue::toOciBindLength(
                        static_cast<short>(column.nativeType()), static_cast<short>(column.precision()),
                        static_cast<short>(column.scale()), static_cast<short>(column.storageLength()))) +
                    ElementOverhead;
    }
    // A long column has already set the batch to 1, and the partial byte sum is then not used.
    if (rowsPerFetch_ == 0)
        rowsPerFetch_ = rowsForBudget(handle_->fetchSize(), schema.entries(), rowBytes);

    cda_def* cda = area();
    values_.resize(schema.entries());
    for (unsigned i = 0; i < schema.entries(); ++i) {
        const JXDBColumn& column = schema[i];
        JXDBOracleColumnData* data = new (std::nothrow) JXDBOracleColumnData(static_cast<int>(rowsPerFetch_), column);
        if (!data) {
            setError(JXDBStatus::NoMem, 1, JXMessage(JXDB_NOMEM), 0, 0);
            return;
        }
        // The list owns the buffers from here on. The cursor keeps their addresses for later
        // fetches, so they must live until the destructor.
        columns_.append(data);
        int externalType = JXDBOracleValue::toOciEtype(static_cast<short>(column.nativeType()),
                                                       static_cast<short>(column.precision()),
                                                       static_cast<short>(column.scale()));
        if (odefin(cda, static_cast<sword>(i + 1), data->buffers(), data->datalength(), externalType, -1,
                   data->indicators(), nullptr, -1, -1, data->returnlengths(), nullptr) != 0)
            JXDBOracleCallInterface::cdaError(handle_->lda(), cda, handle_->serverName(), this);
    }

    sword rc;
    if (procCursor_) {
        // The procedure has already opened this cursor, so it is only fetched from, and ofetch()
        // brings one row at a time.
        rowsPerFetch_ = 1;
        rc = ofetch(cda);
    } else {
        // From here on a run of the query by anyone else takes the cursor from this reader.
        executedAt_ = handle_->statementExecuted();
        rc = oexfet(cda, rowsPerFetch_, 0, 0);
    }
    // rpc counts the rows since the execution, which for this first fetch is the batch itself.
    rowsInBatch_ = cda->rpc < rowsPerFetch_ ? cda->rpc : rowsPerFetch_;
    // Reaching the end of the rows is no failure, even when the batch came back short or empty.
    if (rc != 0 && cda->rc != OCI7_NO_DATA_FOUND) {
        if (rowsInBatch_ == 0)
            JXDBOracleCallInterface::cdaError(handle_->lda(), cda, handle_->serverName(), this);
        else
            keepFetchError();
    }
}

JXDBOracleReaderImp::~JXDBOracleReaderImp()
{
    columns_.clearAndDestroy();
}

cda_def* JXDBOracleReaderImp::area() const
{
    return procCursor_ ? procCursor_ : handle_->cda();
}

JXDBOracleColumnData* JXDBOracleReaderImp::columnAt(size_t i) const
{
    return static_cast<JXDBOracleColumnData*>(columns_.at(i));
}

bool JXDBOracleReaderImp::queryStillThere()
{
    // The counters follow the connection's shared cursor and say nothing about a procedure's own.
    if (procCursor_)
        return true;
    if (!handle_->isOpen()) {
        setError(JXDBStatus::NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return false;
    }
    const char* reason = nullptr;
    if (handle_->parseGeneration() != generation_)
        reason = "another statement replaced the query on the connection";
    else if (handle_->executeGeneration() != executedAt_)
        reason = "another reader ran the query again on the connection";
    else
        return true;
    setError(JXDBStatus::InvalidUsage, 0, JXMessage(JXDB_INVALIDUSAGE, "JXDBReader", reason), 0, 0);
    return false;
}

void JXDBOracleReaderImp::keepFetchError()
{
    cda_def* cda = area();
    // Kept apart from the reader's own status, which would otherwise turn invalid while good rows
    // still wait in the buffers.
    JXDBOracleCallInterface::cdaError(handle_->lda(), cda, handle_->serverName(), &fetchError_);
}

int JXDBOracleReaderImp::fetchRow(JXDBShiftableRow* row)
{
    // A short batch ends the rows without another call to the server: with batches of 100 and 40
    // rows delivered, the 41st call finds rowIndex_ at 40 and stops. An error the reader already
    // holds is not replaced by EndOfFetch.
    if (rowIndex_ >= rowsInBatch_) {
        if (!fetchError_.isValid())
            setError(fetchError_.errorCode(), fetchError_.flag(), fetchError_.message(), fetchError_.vendorMessage1(),
                     fetchError_.vendorMessage2(), fetchError_.vendorError1(), fetchError_.vendorError2());
        else if (isValid())
            changeError(JXDBStatus::EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
        return 0;
    }

    // Long values are read on from the server, where the query must still be.
    if (hasLong_ && !queryStillThere())
        return 0;

    for (size_t i = 0; i < columns_.entries(); ++i) {
        JXDBOracleColumnData* column = columnAt(i);
        JXDBValue& value = values_[i];
        column->assignValue(static_cast<int>(rowIndex_), value);
        // A null long value stays null: there is nothing to read on. A long value that could not
        // be read whole ends the rows at its own row, with the failure.
        if (column->isLong() && column->indicators()[rowIndex_] != -1 &&
            !fetchLongValue(value, static_cast<int>(i + 1)))
            return 0;
        row->shiftIn(value);
    }

    if (++rowIndex_ < rowsPerFetch_)
        return 1;

    // A full batch is out: fetch the next one now, unless the query is gone.
    rowIndex_ = 0;
    rowsInBatch_ = 0;
    // The row just read is good and still counts. The empty batch makes the next call return 0,
    // with the error set by this check.
    if (!queryStillThere())
        return 1;
    cda_def* cda = area();
    ub4 before = cda->rpc;
    sword rc = ofen(cda, static_cast<sword>(rowsPerFetch_));
    // rpc runs on over all fetches, so the batch is the difference: 100 before and 140 after means
    // 40 rows.
    ub4 delivered = cda->rpc - before;
    rowsInBatch_ = delivered < rowsPerFetch_ ? delivered : rowsPerFetch_;
    // Kept even when no row came, since the present call still returns a good row; the next call
    // reports it.
    if (rc != 0 && cda->rc != OCI7_NO_DATA_FOUND)
        keepFetchError();
    return 1;
}

// The fetch has brought the beginning of the value; the rest is read from the offset where that
// part ends and appended. The caller's value is replaced only after the last piece has arrived.
bool JXDBOracleReaderImp::fetchLongValue(JXDBValue& value, int position)
{
    cda_def* cda = area();
    if (value.type() == JXDBValue::String) {
        JXCString text = value.asString();
        if (!JXDBOracleCallInterface::readLongPieces(cda, position, JXDBOracleType::Long, text.length(), piece_,
                                                     [&](const unsigned char* bytes, size_t length) {
                                                         text.append(reinterpret_cast<const char*>(bytes), length);
                                                     }))
            return pieceReadFailed(value);
        value = std::move(text);
    } else if (value.type() == JXDBValue::Blob) {
        JXDBBlob blob = value.asBlob();
        if (!JXDBOracleCallInterface::readLongPieces(cda, position, JXDBOracleType::LongRaw, blob.length(), piece_,
                                                     [&](const unsigned char* bytes, size_t length) {
                                                         blob.putBytes(bytes, static_cast<unsigned>(length),
                                                                       blob.length(), 256);
                                                     }))
            return pieceReadFailed(value);
        value = std::move(blob);
    }
    return true;
}

bool JXDBOracleReaderImp::pieceReadFailed(JXDBValue& value)
{
    JXDBOracleCallInterface::cdaError(handle_->lda(), area(), handle_->serverName(), this);
    // The beginning of a value must not pass for the whole, so it is made null.
    value = JXDBValue();
    return false;
}
