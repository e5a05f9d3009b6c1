/*
 * Runs a forward-only Client-Library cursor on a command structure of its own and moves its rows
 * through a data sink into bound application variables. Construction declares, opens, describes
 * and binds; after that rows are fetched in order, and updates and deletes act on the current row,
 * while inserts go out as language statements on a separate command. Each fetch, position or
 * change call works on its own status, so an ordinary failure leaves the cursor usable, while
 * broken_ marks a failure that ends it. session_ ties the command to the login it was allocated
 * under.
 */
#include "JXDBSybCtLibCursorImp.h"

#include <new>

#include "JXDBBlob.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBDateTime.h"
#include "JXDBDuration.h"
#include "JXDBShiftableRow.h"
#include "JXDBSqlName.h"
#include "JXDate.h"
#include "JXDecimalPortable.h"
#include "JXMessage.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibData.h"
#include "JXDBSybCtLibDataSink.h"
#include "JXDBSybCtLibDatabaseImp.h"
#include "JXDBSybCtLibSqlText.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBSybCtLibValue.h"

namespace {

using Key = JXDBPhraseBook;

const char* const NoRowFetched = "JXDBCursor No row has been fetched to update.";
const char* const FirstColumnUnbound = "JXDBCursorNo bound values for updateRow";
const char* const BadSetPosition = "JXDBCursor - setPosition ";

// Null when the connection has no system handle or one of another type, so callers test the result
// before using it.
JXDBSybCtLibSystemHandle* handleOf(const JXDBConnection& connection)
{
    return dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle());
}

JXDBStatus notConnected()
{
    return JXDBStatus(JXMessage(JXDB_NOTCONNECTED), JXDBStatus::NotConnected);
}

// The value of the application variable at `address`, which holds a `type`.
JXDBValue variableValue(JXDBValue::ValueType type, const void* address)
{
    // The address is read as exactly the type named, so the variable must really be of that type
    // and still exist.
    switch (type) {
    case JXDBValue::Char: return JXDBValue(*static_cast<const signed char*>(address));
    case JXDBValue::UnsignedChar: return JXDBValue(*static_cast<const unsigned char*>(address));
    case JXDBValue::Short: return JXDBValue(*static_cast<const short*>(address));
    case JXDBValue::UnsignedShort: return JXDBValue(*static_cast<const unsigned short*>(address));
    case JXDBValue::Int: return JXDBValue(*static_cast<const int32_t*>(address));
    case JXDBValue::UnsignedInt: return JXDBValue(*static_cast<const uint32_t*>(address));
    // Long and UnsignedLong are read as 32-bit integers whatever the width of the platform's own
    // long, so a variable bound under these types must be 32 bits wide.
    case JXDBValue::Long: return JXDBValue::makeLong(*static_cast<const int32_t*>(address));
    case JXDBValue::UnsignedLong: return JXDBValue::makeUnsignedLong(*static_cast<const uint32_t*>(address));
    case JXDBValue::Float: return JXDBValue(*static_cast<const float*>(address));
    case JXDBValue::Double: return JXDBValue(*static_cast<const double*>(address));
    case JXDBValue::Decimal: return JXDBValue(*static_cast<const JXDecimalPortable*>(address));
    case JXDBValue::Date: return JXDBValue(*static_cast<const JXDate*>(address));
    case JXDBValue::DateTime: return JXDBValue(*static_cast<const JXDBDateTime*>(address));
    case JXDBValue::Duration: return JXDBValue(*static_cast<const JXDBDuration*>(address));
    case JXDBValue::String: return JXDBValue(*static_cast<const JXCString*>(address));
    case JXDBValue::Blob: return JXDBValue(*static_cast<const JXDBBlob*>(address));
    default: return JXDBValue();
    }
}

// `value` as a value of `columnType`, one of the types a described column can have; null for the
// others.
JXDBValue asColumnType(const JXDBValue& value, JXDBValue::ValueType columnType)
{
    switch (columnType) {
    case JXDBValue::Short: return JXDBValue(value.asShort());
    case JXDBValue::Long: return JXDBValue::makeLong(value.asLong());
    case JXDBValue::Float: return JXDBValue(value.asFloat());
    case JXDBValue::Double: return JXDBValue(value.asDouble());
    case JXDBValue::Decimal: return JXDBValue(value.asDecimal());
    case JXDBValue::DateTime: return JXDBValue(value.asDateTime());
    case JXDBValue::String: return JXDBValue(value.asString());
    case JXDBValue::Blob: return JXDBValue(value.asBlob());
    default: return JXDBValue(columnType);
    }
}

}  // namespace

// Errors of opening are left in the status rather than thrown. An object that ends up invalid gets
// broken_ set, and startCall then returns the stored error to later calls.
JXDBSybCtLibCursorImp::JXDBSybCtLibCursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                             const JXCString& sql, const JXDBConnection& connection,
                                             const JXDBStatus& status)
    : JXDBCursorImp(type, access, sql, connection, status),
      command_(nullptr),
      bindPosition_(0),
      opened_(0),
      rowFetched_(0),
      declared_(0),
      atEnd_(false),
      broken_(false),
      session_(0),
      lastRowCount_(-1)
{
    // The object is still built, but the error makes isValid() false below, so nothing is opened.
    if (type == JXDBCursor::Scrolling)
        setError(NotSupported, 0,
                 JXMessage(JXDB_NOTSUPPORTED, "Scrolling cursors not supported by ", "Sybase - Open client library"),
                 0, 0);
    JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection));
    // A missing handle sets an error here, so the isValid() test that follows also protects the
    // uses of handle inside it.
    if (!handle || jxdbConnectionDead(handle->csconn()))
        setError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
    if (isValid()) {
        // Noted before the command is allocated, so that the destructor and liveHandle can tell
        // whether command_ still belongs to the current login.
        session_ = handle->session();
        // Describing and binding the rows run inside the wrapper too, so their messages are kept.
        JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), this);
        // The destructor does not run for an object whose constructor throws, so the command has
        // to be released here.
        try {
            open(*handle);
        } catch (...) {
            // Not built: nothing may stay declared or allocated on the connection.
            releaseCommand();
            throw;
        }
        // Only the results are cancelled. The command, and a cursor already declared on it, stay
        // for the destructor to release.
        if (!isValid() && command_)
            ct_cancel(nullptr, command_, CS_CANCEL_ALL);
    }
    broken_ = !isValid();
}

// Works through capability, command, cursor, sink and schema in that order. A step that fails sets
// an error and returns, leaving what was already made for the constructor or destructor to clean
// up.
void JXDBSybCtLibCursorImp::open(JXDBSybCtLibSystemHandle& handle)
{
    CS_BOOL capable = CS_FALSE;
    ct_capability(handle.csconn(), CS_GET, CS_CAP_REQUEST, CS_REQ_CURSOR, &capable);
    if (!capable) {
        setError(NotSupported, 0, JXMessage(JXDB_NOTSUPPORTED, "Cursors", "Sybase"), 0, 0);
        return;
    }
    if (ct_cmd_alloc(handle.csconn(), &command_) != CS_SUCCEED) {
        // Null is what releaseCommand and liveHandle take as "no command".
        command_ = nullptr;
        setError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "the cursor's command could not be allocated"), 0, 0);
        return;
    }
    // Client-Library sends on one command of a connection only while no other has results.
    handle.discardPending();
    const int ready = createCursor(sql(), handle.rowsPerCursorFetch());
    if (!ready || !isValid()) {
        // Nothing may have said why: the cursor is still not usable.
        if (isValid())
            setError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "the cursor could not be opened"), 0, 0);
        return;
    }
    opened_ = 1;
    // The columns can be described only now, while the cursor's rows left pending by createCursor
    // are the current result. The sink is handed over to sink_ at once.
    JXDBSybCtLibDataSink* sink = nullptr;
    jxdbSetupDataSink(command_, connection(), sink, JXDBSybCtLibDataSink::CursorOp);
    sink_.reset(sink);
    setSchema(sink_->schema());
    // A sink without columns has nothing to bind. The isValid() test keeps an error that a
    // callback recorded from being replaced by this general one.
    if (sink_->entries() > 0 && !sink_->bind() && isValid())
        setError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "the cursor's columns could not be bound"), 0, 0);
}

JXDBSybCtLibCursorImp::~JXDBSybCtLibCursorImp()
{
    JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection()));
    // A command of a login that has ended went with its connection.
    if (handle && command_ && handle->session() == session_) {
        // Messages raised while tearing down have no caller left to read them, so they go to a
        // throwaway status instead of this object or an outer wrapper.
        JXDBStatus ignored;
        JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), &ignored);
        handle->discardPending();
        releaseCommand();
    }
    command_ = nullptr;
}

// The order matters: Client-Library does not drop a command that still has results pending, so the
// cursor is closed and everything cancelled first. Calling it again does nothing, as command_ is
// null by then.
void JXDBSybCtLibCursorImp::releaseCommand()
{
    if (!command_)
        return;
    destroyCursor();
    ct_cancel(nullptr, command_, CS_CANCEL_ALL);
    ct_cmd_drop(command_);
    command_ = nullptr;
}

// Queues declare, row count and open, then sends the three as one batch. Each of the first two
// answers with CS_CMD_SUCCEED and CS_CMD_DONE, and the open with CS_CURSOR_RESULT, where the walk
// stops with 1 and the rows pending. If the declare is refused, its CS_CMD_FAIL makes the result
// 0.
int JXDBSybCtLibCursorImp::createCursor(const JXCString& sql, long rows)
{
    ct_cancel(nullptr, command_, CS_CANCEL_ALL);
    JXCString cursorName = name();
    const CS_INT option = access() == JXDBCursor::Write ? CS_FOR_UPDATE : CS_READ_ONLY;
    // declared_ says that Client-Library took the declare, not that the server accepted it, so
    // destroyCursor also sends its close after an open that failed.
    if (ct_cursor(command_, CS_CURSOR_DECLARE, const_cast<CS_CHAR*>(cursorName.data()), CS_NULLTERM,
                  const_cast<CS_CHAR*>(sql.data()), CS_NULLTERM, option) == CS_SUCCEED)
        declared_ = 1;
    // Sets how many rows the server sends for one internal fetch. It has to stand between the
    // declare and the open.
    ct_cursor(command_, CS_CURSOR_ROWS, nullptr, CS_UNUSED, nullptr, CS_UNUSED, static_cast<CS_INT>(rows));
    ct_cursor(command_, CS_CURSOR_OPEN, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_UNUSED);
    return sendAndExecute();
}

void JXDBSybCtLibCursorImp::destroyCursor()
{
    if (!declared_ || !command_)
        return;
    // Unread rows are thrown away first, since the command cannot take the close while results are
    // pending on it.
    ct_cancel(nullptr, command_, CS_CANCEL_CURRENT);
    ct_cancel(nullptr, command_, CS_CANCEL_ALL);
    // CS_DEALLOC closes and deallocates the cursor in one command. Both flags are cleared whatever
    // the server answers, so a second call sends nothing.
    ct_cursor(command_, CS_CURSOR_CLOSE, nullptr, CS_UNUSED, nullptr, CS_UNUSED, CS_DEALLOC);
    sendAndExecute();
    declared_ = 0;
    opened_ = 0;
}

// Leaves the row count in lastRowCount_, which changeCurrentRow reads. Each call starts it again
// at -1.
int JXDBSybCtLibCursorImp::sendAndExecute()
{
    return jxdbSendAndDrain(command_, &lastRowCount_);
}

// Gives a call its starting status. A broken cursor returns its stored error; otherwise the copy
// is set back to Ok, so an error left in the object by, say, appendValue with a bad position does
// not fail the next fetch.
JXDBStatus JXDBSybCtLibCursorImp::startCall() const
{
    if (broken_)
        return *this;
    JXDBStatus status(*this);
    status.changeError(Ok, 0, JXMessage(JXDB_OK), 0, 0);
    return status;
}

// Null once the connection has been logged in anew: a cursor opened under session 3 gets null when
// the handle reports 4, because its command went with the old login and must not reach
// Client-Library again.
JXDBSybCtLibSystemHandle* JXDBSybCtLibCursorImp::liveHandle() const
{
    JXDBSybCtLibSystemHandle* handle = handleOf(connection());
    return handle && command_ && handle->session() == session_ ? handle : nullptr;
}

// Makes a failure permanent: it becomes the object's own status, which startCall returns from now
// on without touching the server.
void JXDBSybCtLibCursorImp::breakWith(const JXDBStatus& failure)
{
    changeError(failure.errorCode(), failure.flag(), failure.message(), failure.vendorMessage1(),
                failure.vendorMessage2(), failure.vendorError1(), failure.vendorError2());
    broken_ = true;
}

// Position and count are ignored, and the next row is what is fetched. The row object lives only
// inside this call; its values reach the caller through the variables bound in the sink.
JXDBStatus JXDBSybCtLibCursorImp::fetchRow(JXDBCursor::CursorPosition, int)
{
    JXDBStatus result = startCall();
    if (!result.isValid())
        return result;
    // Once the end was seen, later calls answer from this flag and never fetch again.
    if (atEnd_) {
        result.changeError(EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
        return result;
    }
    JXDBSybCtLibSystemHandle::InUse handle(liveHandle());
    if (!handle || jxdbConnectionDead(handle->csconn())) {
        // The cursor's structures are gone with the connection.
        breakWith(notConnected());
        return *this;
    }
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), &result);
    JXDBShiftableRow row;
    const CS_RETCODE rc = sink_->fetchRow(&row);
    if (rc == CS_END_DATA) {
        atEnd_ = true;
        result.changeError(EndOfFetch, 0, JXMessage(JXDB_ENDOFFETCH), 0, 0);
        return result;
    }
    // CS_FAIL ends the cursor: its results are cancelled and broken_ is set. Other codes, such as
    // CS_ROW_FAIL, cost only this row, and the next call goes on behind it. An error already
    // recorded by a callback is kept in both cases.
    if (rc == CS_FAIL) {
        ct_cancel(nullptr, command_, CS_CANCEL_ALL);
        if (result.isValid())
            result.setError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "row fetch failed"), 0, 0);
        breakWith(result);
        return result;
    }
    if (rc != CS_SUCCEED) {
        // A row that could not be fetched whole is not handed out.
        if (result.isValid())
            result.setError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "row fetch failed"), 0, 0);
        return result;
    }
    // The row was read but a bound variable could not take its value. The cursor stands, but this
    // row does not set rowFetched_.
    if (!sink_->fetchRowToApp(&row))
        result.setError(TypeConversion, 0, JXMessage(JXDB_TYPECONVERSION), 0, 0);
    if (result.isValid())
        rowFetched_ = 1;
    return result;
}

// Turns an application variable into a literal of the column's type. The value is converted before
// it is written: an Int variable holding 5, bound to a String column, becomes the String "5" and
// then that string's literal. NoType or a null value leaves converted as it starts, a null of the
// column's type.
JXCString JXDBSybCtLibCursorImp::valueExpansion(JXDBValue::ValueType applicationType, void* address,
                                                JXDBValue::ValueType columnType, JXDBStatus& status)
{
    const JXDBPhraseBook& book = connection().database().phraseBook();
    JXDBValue converted(columnType);
    if (applicationType != JXDBValue::NoType) {
        const JXDBValue value = variableValue(applicationType, address);
        if (!value.isNull()) {
            // A value the column cannot take is refused rather than written as something else.
            if (!value.canConvert(columnType)) {
                status.setError(TypeConversion, 0,
                                JXMessage(JXDB_TYPECONVERSION, JXDBValue::typeName(applicationType),
                                          JXDBValue::typeName(columnType)),
                                0, 0);
                return JXCString();
            }
            converted = asColumnType(value, columnType);
        }
    }
    JXCString literal;
    converted.appendLiteral(literal, book, status);
    return literal;
}

// Writes the fetched value back as a literal straight from the bind buffer, using the native type,
// so it does not pass through an application variable.
JXCString JXDBSybCtLibCursorImp::convertToValueAndExpand(JXDBSybCtLibData* data, JXDBStatus& status)
{
    const JXDBPhraseBook& book = connection().database().phraseBook();
    // The buffers can hold several rows of one fetch, and this index picks the current one. A
    // negative index, meaning none read, falls back to the first.
    const int row = sink_->lastRowRead() < 0 ? 0 : sink_->lastRowRead();
    JXDBSybCtLibValue value(JXDBSybCtLibDatabaseImp::cscontext(), data->column().type(), data->column().nativeType(),
                            data->buffer(), data->lengths()[row], row, data->elementLength());
    JXCString literal;
    value.appendLiteral(literal, book, status);
    return literal;
}

// Builds the list that both statements share: for columns a and b, name and value pairs for an
// update, bare values for an insert. No column is left out, so an update also writes the unbound
// columns, with the values last fetched.
bool JXDBSybCtLibCursorImp::appendValues(JXCString& sql, bool withNames, JXDBStatus& status)
{
    const JXDBPhraseBook& book = connection().database().phraseBook();
    for (unsigned i = 0; i < sink_->entries(); ++i) {
        JXDBSybCtLibData* data = sink_->data(i);
        if (i > 0)
            jxdbAppendPhrases(sql, book, {Key::Comma});
        if (withNames) {
            if (!jxdbAppendSqlName(sql, data->column().name(), JXDBSimpleName, status))
                return false;
            jxdbAppendPhrases(sql, book, {Key::Assign});
        }
        JXCString literal;
        // A value comes from the bound variable if there is one, else from the fetched row, else
        // it is null. The first column has no such fallback: unbound, it is refused.
        if (data->appBound()) {
            literal = valueExpansion(data->appType(), data->appAddress(), data->column().type(), status);
        } else if (i == 0) {
            status.setError(InvalidUsage, 0, JXMessage(JXDB_INVALIDUSAGE, FirstColumnUnbound), 0, 0);
        } else if (!rowFetched_) {
            // No row has been fetched: there is no value of this column yet.
            JXDBValue(data->column().type()).appendLiteral(literal, book, status);
        } else {
            literal = convertToValueAndExpand(data, status);
        }
        // Tests the whole status, not just this column's part, so status has to be valid on entry.
        if (!status.isValid())
            return false;
        sql.append(literal);
    }
    return true;
}

// Sends a positioned update or delete. result comes in by value and goes on collecting: the
// wrapper binds this copy, so server messages land in what is returned.
JXDBStatus JXDBSybCtLibCursorImp::changeCurrentRow(CS_INT change, const JXCString& tableName, const JXCString& text,
                                                   JXDBStatus result)
{
    JXDBSybCtLibSystemHandle::InUse handle(liveHandle());
    if (!handle || jxdbConnectionDead(handle->csconn())) {
        breakWith(notConnected());
        return *this;
    }
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), &result);
    handle->discardPending();
    // A delete has no statement text, which ct_cursor is told with a null pointer and CS_UNUSED.
    ct_cursor(command_, change, const_cast<CS_CHAR*>(tableName.data()), CS_NULLTERM,
              text.isEmpty() ? nullptr : const_cast<CS_CHAR*>(text.data()), text.isEmpty() ? CS_UNUSED : CS_NULLTERM,
              CS_UNUSED);
    const int done = sendAndExecute();
    // A server message says more than the general errors below, so it wins. After that a failed
    // walk is reported, and last a count of 0; a count of -1, none given, passes as success.
    if (!result.isValid())
        return result;
    if (!done)
        result.setError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "the change of the current row failed"), 0, 0);
    else if (lastRowCount_ == 0)
        // The current row was deleted or changed meanwhile: nothing was written.
        result.setError(NotFound, 0, JXMessage(JXDB_NOTFOUND, "JXDBCursor", "the current row"), 0, 0);
    return result;
}

// Updates and deletes need a current row, so on top of startCall at least one row must have been
// fetched successfully.
JXDBStatus JXDBSybCtLibCursorImp::startChange() const
{
    JXDBStatus result = startCall();
    if (result.isValid() && !rowFetched_)
        result.setError(InvalidUsage, 0, JXMessage(JXDB_INVALIDUSAGE, NoRowFetched), 0, 0);
    return result;
}

JXDBStatus JXDBSybCtLibCursorImp::updateRow(const JXCString& tableName)
{
    JXDBStatus result = startChange();
    if (!result.isValid())
        return result;
    const JXDBPhraseBook& book = connection().database().phraseBook();
    JXCString text;
    jxdbAppendPhrases(text, book, {Key::Update, Key::Space});
    if (!jxdbAppendSqlName(text, tableName, JXDBQualifiedName, result))
        return result;
    jxdbAppendPhrases(text, book, {Key::Space, Key::Set, Key::Space});
    {
        // Decimal and date conversions of the fetched values may report through CS-Library.
        JXDBSybCtLibCallWrapper::ThreadBinding binding(&result);
        // The binding ends with this block, before changeCurrentRow puts up a wrapper for its own
        // copy of result.
        if (!appendValues(text, true, result))
            return result;
    }
    return changeCurrentRow(CS_CURSOR_UPDATE, tableName, text, result);
}

JXDBStatus JXDBSybCtLibCursorImp::deleteRow(const JXCString& tableName)
{
    JXDBStatus result = startChange();
    if (!result.isValid())
        return result;
    // The name goes to ct_cursor as it stands, not through the SQL text builder, so it is checked
    // here before anything is sent.
    JXDBStatus name = jxdbCheckSqlName(tableName);
    if (!name.isValid())
        return name;
    return changeCurrentRow(CS_CURSOR_DELETE, tableName, JXCString(), result);
}

// Needs no fetched row: startCall is enough, and unbound columns after the first are written as
// null until a row has been read.
JXDBStatus JXDBSybCtLibCursorImp::insertRow(const JXCString& tableName)
{
    JXDBStatus result = startCall();
    if (!result.isValid())
        return result;
    // An error left by appendValue would make it ignore further values, so it is cleared, and
    // binding starts again at column 0 for the next row. The bindings themselves stay in the sink
    // and are used below.
    changeError(Ok, 0, JXMessage(JXDB_OK), 0, 0);
    bindPosition_ = 0;
    const JXDBPhraseBook& book = connection().database().phraseBook();
    JXCString text;
    jxdbAppendPhrases(text, book, {Key::Insert, Key::Space, Key::Into, Key::Space});
    if (!jxdbAppendSqlName(text, tableName, JXDBQualifiedName, result))
        return result;
    jxdbAppendPhrases(text, book, {Key::Space, Key::Values, Key::Space, Key::ListOpen});
    {
        JXDBSybCtLibCallWrapper::ThreadBinding binding(&result);
        if (!appendValues(text, false, result))
            return result;
    }
    jxdbAppendPhrases(text, book, {Key::Space, Key::ListClose});

    JXDBSybCtLibSystemHandle::InUse handle(liveHandle());
    if (!handle || jxdbConnectionDead(handle->csconn())) {
        breakWith(notConnected());
        return *this;
    }
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), &result);
    handle->discardPending();
    // A command of its own: the cursor's rows stay where they are.
    CS_COMMAND* insert = nullptr;
    if (ct_cmd_alloc(handle->csconn(), &insert) != CS_SUCCEED) {
        if (result.isValid())
            result.setError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "the insert's command could not be allocated"), 0,
                            0);
        return result;
    }
    ct_command(insert, CS_LANG_CMD, const_cast<CS_CHAR*>(text.data()), CS_NULLTERM, CS_UNUSED);
    ct_send(insert);
    CS_INT type = CS_CMD_FAIL;
    bool failed = false;
    // Goes on after a failure, because the results must be used up before the connection takes
    // another command. Rows that come back, for instance from a trigger, are cancelled one result
    // at a time.
    while (ct_results(insert, &type) == CS_SUCCEED) {
        if (type == CS_CMD_FAIL)
            failed = true;
        else if (type != CS_CMD_DONE && type != CS_CMD_SUCCEED)
            ct_cancel(nullptr, insert, CS_CANCEL_CURRENT);
    }
    // Needed when the loop ended on an error rather than at the end of the results, since the
    // command could not be dropped with results pending.
    ct_cancel(nullptr, insert, CS_CANCEL_ALL);
    ct_cmd_drop(insert);
    if (failed && result.isValid())
        result.setError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "the insert failed"), 0, 0);
    return result;
}

// Binds a variable to the next column. Only its address is kept: the value is read when an update
// or insert builds its text, so the variable must live until it is unbound or bound anew.
void JXDBSybCtLibCursorImp::appendValue(JXDBValue::ValueType type, void* address)
{
    if (!isValid() || !sink_)
        return;
    // The negative test comes before the cast, which would turn -1 into a huge number. With 3
    // columns, positions 0 to 2 are accepted and a fourth value is refused.
    if (bindPosition_ < 0 || static_cast<unsigned>(bindPosition_) >= sink_->entries()) {
        setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, "JXDBCursor:appendValue"), 0, 0);
        return;
    }
    sink_->bindApp(bindPosition_, type, address);
    ++bindPosition_;
}

JXDBStatus JXDBSybCtLibCursorImp::setPosition(int index)
{
    JXDBStatus result = startCall();
    if (!result.isValid())
        return result;
    // sink_ needs no null test: startCall returns a valid status only if construction got past
    // making the sink. A refused index leaves bindPosition_ where it was.
    if (index < 0 || static_cast<unsigned>(index) >= sink_->entries())
        result.setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, BadSetPosition), 0, 0);
    else
        bindPosition_ = index;
    return result;
}

JXDBStatus JXDBSybCtLibCursorImp::setPosition(const JXCString& columnName)
{
    JXDBStatus result = startCall();
    if (!result.isValid())
        return result;
    // When two columns share a name, the first one is taken.
    for (unsigned i = 0; i < sink_->entries(); ++i) {
        if (sink_->data(i)->column().name() == columnName) {
            bindPosition_ = static_cast<int32_t>(i);
            return result;
        }
    }
    result.setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, BadSetPosition), 0, 0);
    return result;
}

// Drops the variables but leaves bindPosition_ alone, so binding from the first column again takes
// a setPosition(0) or an insertRow before it.
void JXDBSybCtLibCursorImp::unbind()
{
    if (sink_)
        sink_->unbindApp();
}

// Also returns 0 when there is no sink or the index is out of range, so 0 alone does not prove
// that a value is there. A bad index is recorded in the object's status.
int JXDBSybCtLibCursorImp::isNull(unsigned index)
{
    if (!sink_)
        return 0;
    if (index >= sink_->entries()) {
        setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, BadSetPosition), 0, 0);
        return 0;
    }
    return sink_->isNull(static_cast<int>(index));
}
