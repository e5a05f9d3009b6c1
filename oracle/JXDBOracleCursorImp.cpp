/*
 * Walks a query forward row by row on an OCI cursor of its own and changes the row last fetched.
 * Construction parses, executes and describes the query, giving one buffer per column; appendValue
 * attaches variables, and fetchRow fills the buffers and converts them into those variables.
 * updateRow, deleteRow and insertRow run SQL on a second cursor, the first two finding their row
 * by the ROWID saved at the fetch. Fetches and changes report through a status of their own, while
 * broken_ makes a failed open or fetch permanent.
 */
#include "JXDBOracleCursorImp.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "JXDBDatabase.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleData.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBOracleValue.h"
#include "JXDBPhraseBook.h"
#include "JXDBSqlName.h"
#include "JXMessage.h"
#include "ociapr.h"

namespace {

typedef JXDBPhraseBook Book;

const text* sqlText(const JXCString& sql)
{
    return reinterpret_cast<const text*>(sql.data());
}

JXCString placeholderText(int number)
{
    return JXCString(":" + std::to_string(number));
}

JXCString usage(const char* what)
{
    return JXMessage(JXDB_INVALIDUSAGE, "JXDBCursor", what);
}

JXCString badPosition(const char* operation)
{
    return JXMessage(JXDB_INVALIDPOSITION, "JXDBCursor", operation);
}

}  // namespace

JXDBOracleCursorImp::JXDBOracleCursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                         const JXCString& sql, const JXDBSchema& columns,
                                         const JXDBConnection& connection, const JXDBStatus& status)
    : JXDBCursorImp(type, access, sql, connection, status), phraseBook(&connection.database().phraseBook())
{
    // A failed allocation unwinds to the core's handle; what was opened is closed first.
    try {
        open(type, access, columns);
    } catch (...) {
        release();
        throw;
    }
    // An error met while opening is permanent: startCall() hands it back to every later fetch or
    // change.
    broken_ = !isValid();
}

JXDBOracleCursorImp::~JXDBOracleCursorImp()
{
    release();
}

void JXDBOracleCursorImp::release() noexcept
{
    // The flags say what was really opened, so this works wherever the opening stopped; ocan is
    // for a cursor that got past its parse. Return codes are dropped, there being no call left to
    // report them to. The buffers go last because the cursor holds their addresses until it is
    // closed.
    if (cdaOpen_) {
        if (opened)
            ocan(&cda);
        oclose(&cda);
        cdaOpen_ = false;
    }
    if (cda2Open_) {
        oclose(&cda2);
        cda2Open_ = false;
    }
    buffers.clearAndDestroy();
}

void JXDBOracleCursorImp::open(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                               const JXDBSchema& columns)
{
    if (type != JXDBCursor::Sequential) {
        setError(NotSupported, 0, JXMessage(JXDB_NOTSUPPORTED, "Cursor types other than Sequential", "Oracle"), 0,
                 0);
        return;
    }
    // An error already in the status handed to the constructor ends the opening before any OCI
    // call.
    if (!isValid())
        return;
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection());
    if (!handle || !handle->isOpen()) {
        setError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return;
    }
    // Borrowed from the connection's session, which must stay logged on for as long as this cursor
    // is used.
    lda = handle->lda();
    serverName = handle->serverName();

    const Book& book = *phraseBook;
    JXCString text = sql();
    // Write access locks the selected rows. With columns ID and NAME the text ends in FOR UPDATE
    // OF and the two names; with no columns it ends in a plain FOR UPDATE.
    if (access == JXDBCursor::Write) {
        text.append(book[Book::Space]).append("FOR UPDATE");
        if (columns.entries() > 0)
            text.append(book[Book::Space]).append("OF");
        for (unsigned i = 0; i < columns.entries(); ++i) {
            if (i)
                text.append(book[Book::Comma]);
            text.append(book[Book::Space]);
            // A refused name ends the opening here, before there is any cursor to close.
            if (!jxdbAppendSqlName(text, columns[i].name(), JXDBSimpleName, *this))
                return;
        }
    }

    // Separate from the connection's shared cursor, so other statements can run on the connection
    // between two fetches.
    if (oopen(&cda, lda, nullptr, -1, -1, nullptr, -1) != 0) {
        cursorError(*this);
        return;
    }
    // Set as soon as oopen succeeds, so that release() closes the cursor whichever later step
    // fails.
    cdaOpen_ = true;
    JXDBOracleCallInterface::trace(text, connection());
    // The parse is deferred, so the server may reject the text only at the oexec below.
    if (oparse(&cda, sqlText(text), -1, 1, 2) != 0) {
        cursorError(*this);
        return;
    }
    opened = 1;
    if (oexec(&cda) != 0) {
        cursorError(*this);
        return;
    }
    describe();
    bind(Unbound);
}

void JXDBOracleCursorImp::describe()
{
    // The describe ends at the first item it cannot give (past the last one).
    for (;;) {
        sb1 name[31];
        sb4 nameLength = sizeof name;
        sb4 size = 0, displaySize = 0;
        sb2 type = 0, precision = 0, scale = 0, nullOk = 0;
        // Positions count from 1 and the schema grows by one column each round, so entries() + 1
        // is the next item to describe.
        if (odescr(&cda, static_cast<sword>(schema_.entries() + 1), &size, &type, name, &nameLength, &displaySize,
                   &precision, &scale, &nullOk) != 0)
            break;
        // The name is built from this count rather than up to a NUL, so a count outside the array
        // is cut to its 31 bytes.
        if (nameLength < 0 || nameLength > static_cast<sb4>(sizeof name))
            nameLength = sizeof name;
        JXDBValue::ValueType valueType = JXDBOracleValue::toValueType(type, precision, scale);
        std::unique_ptr<JXDBOracleData> data(new JXDBOracleData(
            static_cast<unsigned>(
                JXDBOracleValue::toOciBindLength(type, precision, scale, static_cast<short>(size))),
            type, valueType, JXDBOracleValue::toOciEtype(type, precision, scale)));
        // No value until a row is fetched: an insert before the first fetch writes NULL.
        data->indicator = -1;
        // The list takes ownership only once append has succeeded. Until then the unique_ptr holds
        // the buffer, so an append that throws neither leaks it nor frees it twice.
        buffers.append(data.get());
        data.release();
        schema_.appendColumn(JXCString(reinterpret_cast<const char*>(name), static_cast<size_t>(nameLength)),
                             valueType, static_cast<unsigned>(size), type, precision, scale, nullOk != 0,
                             JXDBColumn::NoParamType);
    }
}

JXDBOracleData* JXDBOracleCursorImp::buffer(size_t i) const
{
    return static_cast<JXDBOracleData*>(buffers.at(i));
}

bool JXDBOracleCursorImp::isLongColumn(const JXDBOracleData& data) const
{
    return data.oracleType == JXDBOracleType::Long || data.oracleType == JXDBOracleType::LongRaw;
}

// Decides whether a value enters the SQL as a numbered placeholder or as a literal. A LONG or LONG
// RAW column with a variable type set takes a placeholder at any length; elsewhere only a String
// or Blob longer than the literal limit does, and a column without a variable does not.
bool JXDBOracleCursorImp::needsPlaceholder(const JXDBOracleData& data) const
{
    if (isLongColumn(data))
        return data.appType != JXDBValue::NoType;
    // Only a variable of the column's own type can be bound as it stands; others become literals
    // through convertToString.
    if (!data.appAddress || data.appType != data.valueType)
        return false;
    if (data.appType == JXDBValue::String)
        return static_cast<const JXCString*>(data.appAddress)->length() > JXDBOracleValue::MaxStringLiteral;
    if (data.appType == JXDBValue::Blob)
        return static_cast<const JXDBBlob*>(data.appAddress)->length() > JXDBOracleValue::MaxBlobLiteral;
    return false;
}

void JXDBOracleCursorImp::cursorError(JXDBStatus& status)
{
    JXDBOracleCallInterface::cdaError(lda, &cda, serverName, &status);
}

void JXDBOracleCursorImp::secondAreaError(JXDBStatus& status)
{
    JXDBOracleCallInterface::cdaError(lda, &cda2, serverName, &status);
}

JXDBStatus JXDBOracleCursorImp::startCall() const
{
    JXDBStatus status = *this;
    // Works on a copy. An error left by an earlier call, such as a bad index given to isNull(), is
    // cleared in it, but a broken cursor keeps its failure, and callers stop on that.
    if (!broken_)
        status.changeError(Ok, 0, JXMessage(JXDB_OK), 0, 0);
    return status;
}

void JXDBOracleCursorImp::bind(CursorBinding mode)
{
    bind(mode, *this);
}

void JXDBOracleCursorImp::bind(CursorBinding mode, JXDBStatus& status)
{
    // Asking for the mode already in force does nothing, so consecutive fetches define the columns
    // once. appendValue() sets NotDefined to get past this test.
    if (binding == mode)
        return;
    binding = mode;
    for (size_t i = 0; i < buffers.entries(); ++i) {
        JXDBOracleData* data = buffer(i);
        if (mode == DefinedForFetch) {
            // OCI keeps these addresses and fills the same buffer, indicator and length at each
            // fetch, so they must not move while the cursor is open.
            if (odefin(&cda, static_cast<sword>(i + 1), data->data(), static_cast<sword>(data->capacity()),
                       data->externalType, -1, &data->indicator, nullptr, -1, -1, &data->returnLength, nullptr) != 0)
                cursorError(status);
        } else {
            // Forgets the variables but not the buffers, so the values last fetched remain.
            data->appType = JXDBValue::NoType;
            data->appAddress = nullptr;
        }
    }
}

JXDBStatus JXDBOracleCursorImp::fetchRow(JXDBCursor::CursorPosition requested, int)
{
    JXDBStatus result = startCall();
    if (!result.isValid())
        return result;
    // Variables attached after this fetch start again at the first column.
    position = 0;
    if (requested != JXDBCursor::Next) {
        result.changeError(NotSupported, 0, JXMessage(JXDB_NOTSUPPORTED, "Positions other than Next", "Oracle"), 0,
                           0);
        return result;
    }
    // Once the end has been seen, OCI is not asked again.
    if (atEnd_) {
        result.changeError(EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
        return result;
    }
    JXDBStatus failure;
    // Collected apart from result, because a failure here must go into the cursor's own status and
    // not just into this call's answer.
    bind(DefinedForFetch, failure);
    // rpc is a running count of the rows fetched, so comparing it across the fetch shows whether a
    // row came: from 3 to 4 is a row, from 3 to 3 is the end.
    ub4 before = cda.rpc;
    if (failure.isValid()) {
        sword rc = ofen(&cda, 1);
        // The end of the data also gives a nonzero return; it is let through here and recognised
        // below by the unchanged row count.
        if (rc != 0 && cda.rc != OCI7_NO_DATA_FOUND)
            cursorError(failure);
    }
    if (!failure.isValid()) {
        // A failed define or fetch ends the walk: the cursor keeps the failure and gives it now
        // and to every later call.
        changeError(failure.errorCode(), failure.flag(), failure.message(), failure.vendorMessage1(),
                    failure.vendorMessage2(), failure.vendorError1(), failure.vendorError2());
        broken_ = true;
        return *this;
    }
    if (cda.rpc == before) {
        atEnd_ = true;
        result.changeError(EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
        return result;
    }
    std::memcpy(rowId_, cda.rid, sizeof rowId_);
    // Never cleared at the end of the walk, so the last row can still be updated or deleted after
    // EndOfFetch.
    rowFetched = 1;
    // A conversion failure goes into this call's result alone, and the next fetch can still go on.
    convertToApp(result);
    return result;
}

// Must run before the next fetch, since the rest of a long value is read from the row the cursor
// stands on. Columns without a variable are skipped and keep their value in the buffer.
void JXDBOracleCursorImp::convertToApp(JXDBStatus& status)
{
    for (size_t i = 0; i < buffers.entries(); ++i) {
        JXDBOracleData* data = buffer(i);
        if (!data->appAddress)
            continue;
        data->convertToApp(status);
        bool longText = data->appType == JXDBValue::String && data->oracleType == JXDBOracleType::Long;
        bool longBytes = data->appType == JXDBValue::Blob && data->oracleType == JXDBOracleType::LongRaw;
        // A null long value stays as the conversion left it: there is nothing to read on.
        if ((!longText && !longBytes) || data->indicator == -1)
            continue;
        bool whole;
        if (longText) {
            JXCString& variable = *static_cast<JXCString*>(data->appAddress);
            // Reading goes on where the conversion stopped: if it put 256 bytes into the variable,
            // the first piece is read from byte offset 256.
            whole = JXDBOracleCallInterface::readLongPieces(
                &cda, static_cast<int>(i + 1), data->oracleType, variable.length(), piece_,
                [&](const unsigned char* bytes, size_t length) {
                    variable.append(reinterpret_cast<const char*>(bytes), length);
                });
        } else {
            JXDBBlob& variable = *static_cast<JXDBBlob*>(data->appAddress);
            whole = JXDBOracleCallInterface::readLongPieces(
                &cda, static_cast<int>(i + 1), data->oracleType, variable.length(), piece_,
                [&](const unsigned char* bytes, size_t length) {
                    variable.putBytes(bytes, static_cast<unsigned>(length), variable.length(), 256);
                });
        }
        if (!whole)
            cursorError(status);
    }
}

// Attaches variables from left to right: each call takes the column at position and moves on by
// one. Only the address is kept, so the variable must live through every fetch and change that
// uses it.
void JXDBOracleCursorImp::appendValue(JXDBValue::ValueType type, void* address)
{
    if (!isValid())
        return;
    if (position >= buffers.entries()) {
        setError(InvalidPosition, 0, badPosition("- appendValue"), 0, 0);
        return;
    }
    JXDBOracleData* data = buffer(position);
    data->appType = type;
    data->appAddress = address;
    ++position;
    // Besides making the next fetch define its columns, this lets unbind() work: were the mode
    // still Unbound, bind(Unbound) would return at once and leave the variable attached.
    binding = NotDefined;
    ++boundCount;
}

JXDBStatus JXDBOracleCursorImp::setPosition(int index)
{
    // The error goes into the returned copy only, so a bad index leaves both the cursor's status
    // and its position as they were.
    JXDBStatus result = *this;
    if (broken_)
        return result;
    if (index < 0 || static_cast<size_t>(index) >= buffers.entries())
        result.changeError(InvalidPosition, 0, badPosition("- setPosition"), 0, 0);
    else
        position = static_cast<unsigned>(index);
    return result;
}

JXDBStatus JXDBOracleCursorImp::setPosition(const JXCString& name)
{
    // An unknown name on a broken cursor is passed on as -1; setPosition(int) then returns the
    // stored failure before it looks at the index.
    int index = schema_.index(name, JXCString::IgnoreCase);
    if (index < 0 && !broken_) {
        JXDBStatus result = *this;
        result.changeError(InvalidPosition, 0, badPosition("- setPosition"), 0, 0);
        return result;
    }
    return setPosition(index);
}

void JXDBOracleCursorImp::unbind()
{
    // With the count at zero, updateRow() and insertRow() refuse to run until a variable is
    // attached again.
    boundCount = 0;
    bind(Unbound);
}

int JXDBOracleCursorImp::isNull(unsigned index)
{
    // Columns count from 0. Before the first fetch each one reads as null, because describe() sets
    // the indicators to -1.
    if (index < buffers.entries())
        return buffer(index)->indicator == -1 ? 1 : 0;
    setError(InvalidPosition, 0, badPosition("- isNull"), 0, 0);
    return 0;
}

bool JXDBOracleCursorImp::openSecondArea(JXDBStatus& status)
{
    // Opened at the first change and kept for later ones, so a cursor that only reads does without
    // it.
    if (cda2Open_)
        return true;
    if (oopen(&cda2, lda, nullptr, -1, -1, nullptr, -1) != 0) {
        secondAreaError(status);
        return false;
    }
    cda2Open_ = true;
    return true;
}

bool JXDBOracleCursorImp::prepare(const JXCString& sql, bool bindRowId, JXDBStatus& status)
{
    JXDBOracleCallInterface::trace(sql, connection());
    // Deferred like the main parse, so a fault in the text may be reported only by the following
    // execute().
    if (oparse(&cda2, sqlText(sql), -1, 1, 2) != 0) {
        secondAreaError(status);
        return false;
    }
    // By address: every execution takes the ROWID of the row last fetched.
    if (bindRowId && obndrn(&cda2, 1, rowId_, sizeof rowId_, SQLT_RID, -1, nullptr, nullptr, -1, -1) != 0) {
        secondAreaError(status);
        return false;
    }
    return true;
}

void JXDBOracleCursorImp::execute(bool positioned, const char* operation, JXDBStatus& status)
{
    if (oexec(&cda2) != 0)
        secondAreaError(status);
    else if (positioned && cda2.rpc == 0)
        status.setError(NotFound, 0, JXMessage(JXDB_NOTFOUND, "JXDBCursor", operation), 0, 0);
}

bool JXDBOracleCursorImp::appendColumnName(JXCString& sql, const JXCString& name, JXDBStatus& status) const
{
    return jxdbAppendSqlName(sql, name, JXDBSimpleName, status);
}

void JXDBOracleCursorImp::bindAppToLong(JXDBOracleData* data, int placeholder, JXDBStatus* status)
{
    // A LONG takes only a String and a LONG RAW only a Blob. Columns of other types get here only
    // through needsPlaceholder(), with a String or a Blob, which is why the branch below may treat
    // whatever is not a String as a Blob.
    if ((data->oracleType == JXDBOracleType::Long && data->appType != JXDBValue::String) ||
        (data->oracleType == JXDBOracleType::LongRaw && data->appType != JXDBValue::Blob)) {
        status->changeError(TypeConversion, 0, JXMessage(JXDB_TYPECONVERSION), 0, 0);
        return;
    }
    // From here on isNull() gives 0 for this column, whatever the last fetch left there.
    data->indicator = 0;
    const unsigned char* bytes;
    size_t length;
    if (data->appType == JXDBValue::String) {
        const JXCString& variable = *static_cast<const JXCString*>(data->appAddress);
        bytes = reinterpret_cast<const unsigned char*>(variable.data());
        length = variable.length();
    } else {
        const JXDBBlob& variable = *static_cast<const JXDBBlob*>(data->appAddress);
        bytes = variable.data();
        length = variable.length();
    }
    // The bind takes a signed int length, so a longer value is refused before the cast.
    if (length > static_cast<size_t>(INT_MAX)) {
        status->changeError(NotSupported, 0, JXMessage(JXDB_NOTSUPPORTED, "strings or blobs greater then 64K", "ORACLE"),
                            0, 0);
        return;
    }
    sword type = data->appType == JXDBValue::String ? SQLT_LNG : SQLT_LBI;
    if (obndrn(&cda2, placeholder, const_cast<ub1*>(bytes), static_cast<sword>(length), type, -1, nullptr, nullptr,
               -1, -1) != 0)
        secondAreaError(*status);
}

// Makes the checks the three changes share, in order: a broken cursor, no fetched row, no
// variables, then the second cursor. A null text turns its check off: deleteRow() needs no values
// and insertRow() no row. True means that result is valid and cda2 is open.
bool JXDBOracleCursorImp::startChange(JXDBStatus& result, const char* noRow, const char* noValues)
{
    result = startCall();
    if (!result.isValid())
        return false;
    if (noRow && !rowFetched)
        result.setError(InvalidUsage, 0, usage(noRow), 0, 0);
    else if (noValues && boundCount == 0)
        result.setError(InvalidUsage, 0, usage(noValues), 0, 0);
    return result.isValid() && openSecondArea(result);
}

void JXDBOracleCursorImp::appendCurrentRow(JXCString& sql) const
{
    const Book& book = *phraseBook;
    sql.append(book[Book::Space]).append(book[Book::Where]).append(book[Book::Space]).append("ROWID");
    // Placeholder 1 belongs to the ROWID here, so no column of the same statement may use that
    // number.
    sql.append(book[Book::Space]).append(book[Book::Equal]).append(book[Book::Space]).append(":1");
}

JXDBStatus JXDBOracleCursorImp::updateRow(const JXCString& table)
{
    JXDBStatus result;
    // Done before the checks, so even a refused update sends the next appendValue() back to the
    // first column.
    position = 0;
    if (!startChange(result, "no row fetched for updateRow", "no bound values for updateRow"))
        return result;
    // The UPDATE takes over the second cursor. Any state other than 1 makes the next deleteRow()
    // prepare its DELETE again.
    cda2State = 4;

    const Book& book = *phraseBook;
    JXCString sql(book[Book::Update]);
    sql.append(book[Book::Space]).append(table).append(book[Book::Space]).append(book[Book::Set]).append(
        book[Book::Space]);
    std::vector<std::pair<JXDBOracleData*, int>> placeholders;
    bool first = true;
    for (size_t i = 0; i < buffers.entries(); ++i) {
        JXDBOracleData* data = buffer(i);
        // A column without a variable is left out of the SET list and keeps its stored value.
        if (!data->appAddress)
            continue;
        if (!first)
            sql.append(book[Book::Comma]);
        first = false;
        if (!appendColumnName(sql, schema_[static_cast<unsigned>(i)].name(), result))
            return result;
        sql.append(book[Book::Space]).append(book[Book::Assign]).append(book[Book::Space]);
        if (needsPlaceholder(*data)) {
            // Shifted by two to count from 1 and leave 1 to the ROWID: column 0 is :2 and column 3
            // is :5. Gaps do no harm, as each placeholder is bound by its own number.
            int number = static_cast<int>(i) + 2;
            sql.append(placeholderText(number));
            placeholders.emplace_back(data, number);
        } else {
            JXCString literal = data->convertToString(phraseBook, result);
            if (!result.isValid())
                return result;
            sql.append(literal);
        }
    }
    appendCurrentRow(sql);
    if (!prepare(sql, true, result))
        return result;
    // OCI binds to a parsed statement, so the placeholders are collected while the text is built
    // and bound only now.
    for (const auto& p : placeholders)
        bindAppToLong(p.first, p.second, &result);
    if (result.isValid())
        execute(true, "the current row is gone", result);
    return result;
}

JXDBStatus JXDBOracleCursorImp::deleteRow(const JXCString& table)
{
    JXDBStatus result;
    if (!startChange(result, "no row fetched for deleteRow", nullptr))
        return result;
    // The DELETE prepared by the last deleteRow serves again only for the same table.
    if (cda2State != 1 || deleteTable_ != table) {
        const Book& book = *phraseBook;
        JXCString sql(book[Book::Delete]);
        sql.append(book[Book::Space]).append(table);
        appendCurrentRow(sql);
        // Dropped before the prepare, so that a failure there does not leave the state claiming a
        // ready DELETE.
        cda2State = 0;
        if (!prepare(sql, true, result))
            return result;
        cda2State = 1;
        deleteTable_ = table;
    }
    // A reused DELETE needs no new bind: fetchRow() has refilled rowId_ in place.
    execute(true, "the current row is gone", result);
    return result;
}

JXDBStatus JXDBOracleCursorImp::insertRow(const JXCString& table)
{
    JXDBStatus result;
    position = 0;
    if (!startChange(result, nullptr, "no bound values for insertRow"))
        return result;
    // The INSERT replaces any DELETE prepared on the second cursor, so the state must not stay 1.
    cda2State = 3;

    // An unbound LONG or LONG RAW column is left out: its buffer holds only the first bytes.
    auto takesPart = [&](const JXDBOracleData& data) {
        return !isLongColumn(data) || data.appType != JXDBValue::NoType;
    };
    const Book& book = *phraseBook;
    JXCString sql(book[Book::Insert]);
    sql.append(book[Book::Space]).append(table).append(book[Book::Space]).append(book[Book::ListOpen]);
    bool first = true;
    for (size_t i = 0; i < buffers.entries(); ++i) {
        if (!takesPart(*buffer(i)))
            continue;
        if (!first)
            sql.append(book[Book::Comma]);
        first = false;
        if (!appendColumnName(sql, schema_[static_cast<unsigned>(i)].name(), result))
            return result;
        sql.append(book[Book::Space]);
    }
    sql.append(book[Book::Space]).append(book[Book::ListClose]).append(book[Book::Space]).append(book[Book::Values]);
    sql.append(book[Book::Space]).append(book[Book::ListOpen]);
    std::vector<std::pair<JXDBOracleData*, int>> placeholders;
    first = true;
    // Goes through the same columns in the same order as the name list, with the same takesPart
    // test; otherwise names and values would no longer pair up.
    for (size_t i = 0; i < buffers.entries(); ++i) {
        JXDBOracleData* data = buffer(i);
        sql.append(book[Book::Space]);
        if (!takesPart(*data))
            continue;
        if (!first)
            sql.append(book[Book::Comma]);
        first = false;
        if (needsPlaceholder(*data)) {
            // There is no ROWID to bind here, so the numbers start at 1: column 0 is :1.
            int number = static_cast<int>(i) + 1;
            sql.append(placeholderText(number));
            placeholders.emplace_back(data, number);
        } else if (data->appAddress) {
            JXCString literal = data->convertToString(phraseBook, result);
            if (!result.isValid())
                return result;
            sql.append(literal);
        } else {
            // Not bound: the value last fetched into the column (NULL before the first fetch).
            if (!data->bufferValue().appendLiteral(sql, book, result))
                return result;
        }
    }
    sql.append(book[Book::Space]).append(book[Book::ListClose]);

    if (!prepare(sql, false, result))
        return result;
    for (const auto& p : placeholders) {
        JXDBOracleData* data = p.first;
        // A LONG column can have a variable type set with a null address. There is no variable to
        // read then, so the fetched buffer is bound with its returned length, and its indicator
        // carries a NULL.
        if (data->appAddress)
            bindAppToLong(data, p.second, &result);
        else if (obndrn(&cda2, p.second, data->data(), data->returnLength, data->externalType, -1, &data->indicator,
                        nullptr, -1, -1) != 0)
            secondAreaError(result);
    }
    // Runs only when every bind succeeded, so a value that could not be bound never leads to a
    // partly filled row.
    if (result.isValid())
        execute(false, "insertRow", result);
    return result;
}
