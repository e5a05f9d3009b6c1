/*
 * Shares one Client-Library context among the database objects of the process and turns calls from
 * the core into Sybase objects and SQL statements. A recursive lock guards the context and the
 * count of objects joined to it; construction joins, destruction leaves, and new connections
 * receive the context through their system handle. DDL methods check their arguments, build the
 * statement from phrase book pieces and hand it to runDdl, which goes through executeSql and keeps
 * only the status. Column text for tables and procedure parameters comes from one shared path that
 * picks a type name by value type or native type and by server type. The catalog listing is
 * composed from selectors instead of statement text.
 */
#include "JXDBSybCtLibDatabaseImp.h"

#include <cstdlib>
#include <memory>
#include <new>

#include <prenv.h>

#include "JXDBCompoundSelector.h"
#include "JXDBConnection.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXDBStoredProc.h"
#include "JXDBTable.h"
#include "JXMessage.h"
#include "JXDBRecursiveLock.h"
#include "JXDBSybasePhraseBook.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibConnectionImp.h"
#include "JXDBSybCtLibCursorImp.h"
#include "JXDBSybCtLibDatabaseTableImp.h"
#include "JXDBSybCtLibSqlText.h"
#include "JXDBSybCtLibResultImp.h"
#include "JXDBSybCtLibResultTableImp.h"
#include "JXDBSybCtLibSelectorImp.h"
#include "JXDBSybCtLibStoredProcImp.h"

// Has external linkage, unlike the constants below, so other source files can take the same lock.
// In this file it guards refCount_ and csContextP_.
JXDBRecursiveLock jxdbDBCTLIBLock;

// Counts joined objects, not connections. It is read and changed only with jxdbDBCTLIBLock held.
uint32_t JXDBSybCtLibDatabaseImp::refCount_ = 0;
CS_CONTEXT* JXDBSybCtLibDatabaseImp::csContextP_ = nullptr;
const char* const JXDBSybCtLibDatabaseImp::version_ = "Tabrion:1.1.1:Production:Sybase CT-Library Access Library";

namespace {

// Must stay below the definition of jxdbDBCTLIBLock: objects at namespace scope in one source file
// are built in order of definition and destroyed in reverse, so the lock outlives this object.
JXDBRecursiveLockLifetime dbLockLifetime(jxdbDBCTLIBLock);

const CS_INT DefaultConnectionLimit = 100;
const CS_INT HighestConnectionLimit = 50000;

}  // namespace

// joinedContext_ starts at 0 and initialize raises it only on success, so an early return there
// leaves an object that exists, carries an error status and has nothing to give back.
JXDBSybCtLibDatabaseImp::JXDBSybCtLibDatabaseImp(const JXCString& serverName, const JXCString& userName,
                                                 const JXCString& passWord, const JXCString& dbName)
    : JXDBDatabaseImp("SYBASE_CT", serverName, userName, passWord, dbName, JXDBStatus(), 1), joinedContext_(0)
{
    initialize();
}

// Does not call initialize, so joinedContext_ stays 0 and the destructor leaves the shared count
// alone.
JXDBSybCtLibDatabaseImp::JXDBSybCtLibDatabaseImp(const JXDBStatus& status)
    : JXDBDatabaseImp("SYBASE_CT", "", "", "", "", status, 0), joinedContext_(0)
{
}

JXDBSybCtLibDatabaseImp::~JXDBSybCtLibDatabaseImp()
{
    cleanUp();
}

void JXDBSybCtLibDatabaseImp::initialize()
{
    JXDBLockGuard guard(jxdbDBCTLIBLock);
    CS_INT limit = DefaultConnectionLimit;
    // Tested before the count is touched, so this failure has nothing to undo. The test is made
    // for each object, even when a context already exists.
    if (!PR_GetEnv("SYBASE")) {
        changeError(Missing, 0, JXMessage(JXDB_MISSING, "", "environment variable SYBASE to be set"), 0, 0);
        return;
    }
    // With the count at 0 this object becomes the first and goes on to allocate. With the count at
    // 1 it becomes 2, and the object shares the existing context without reading the connection
    // limit again. The guard is held to the end of the method, so a second thread cannot see the
    // raised count before the context is set up.
    if (++refCount_ > 1) {
        joinedContext_ = 1;
        return;
    }
    try {
        // The pointer is reset on failure because cleanUp and cscontext take a non-null value to
        // mean a context that exists.
        if (cs_ctx_alloc(CS_VERSION_100, &csContextP_) != CS_SUCCEED) {
            csContextP_ = nullptr;
            --refCount_;
            changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "Context allocation failed"), 0, 0);
            return;
        }
        ct_init(csContextP_, CS_VERSION_100);
        // A value outside the range is ignored, not clamped: 250 gives a limit of 250, while 60000
        // and 100 both leave 100. Text that is not a number becomes 0 in atoi and also leaves the
        // default. A change to the variable has no effect while the context lives.
        if (const char* configured = PR_GetEnv("MAX_XZ_SYBS_CONN")) {
            int value = std::atoi(configured);
            if (value > DefaultConnectionLimit && value <= HighestConnectionLimit)
                limit = value;
        }
        // The limit belongs to the context, so it covers the connections of all the database
        // objects that share it, not those of one object.
        ct_config(csContextP_, CS_SET, CS_MAX_CONNECT, &limit, CS_UNUSED, nullptr);
    } catch (const std::bad_alloc&) {
        // The object is not built: the next one must find no half-made context.
        if (csContextP_) {
            // The destructor does not run for an object whose constructor throws, so cleanUp would
            // not drop this context.
            cs_ctx_drop(csContextP_);
            csContextP_ = nullptr;
        }
        --refCount_;
        throw;
    }
    joinedContext_ = 1;
}

void JXDBSybCtLibDatabaseImp::cleanUp()
{
    JXDBLockGuard guard(jxdbDBCTLIBLock);
    // Objects that failed to join or only carry a status stop here. Without this test they would
    // lower the count for others and could end a context still in use.
    if (!joinedContext_)
        return;
    // Cleared before the count goes down, so a repeated call for the same object cannot leave
    // twice.
    joinedContext_ = 0;
    if (--refCount_ == 0 && csContextP_) {
        // Client-Library must be ended before the context it was initialized on is dropped.
        // CS_FORCE_EXIT ends it even if connections are still open or have results pending. The
        // pointer is then cleared so that the next object to join allocates a fresh context.
        ct_exit(csContextP_, CS_FORCE_EXIT);
        cs_ctx_drop(csContextP_);
        csContextP_ = nullptr;
    }
}

// The lock covers only the reading of the pointer. A caller must keep a joined database object
// alive for as long as it uses the context, since the last one to leave drops it.
CS_CONTEXT* JXDBSybCtLibDatabaseImp::cscontext()
{
    JXDBLockGuard guard(jxdbDBCTLIBLock);
    return csContextP_;
}

uint32_t JXDBSybCtLibDatabaseImp::joinedCount()
{
    JXDBLockGuard guard(jxdbDBCTLIBLock);
    return refCount_;
}

const JXDBPhraseBook& JXDBSybCtLibDatabaseImp::phraseBook() const
{
    return JXDBSybasePhraseBook;
}

JXCString JXDBSybCtLibDatabaseImp::version() const
{
    return version_;
}

// The factories allocate with plain new: a failed allocation is std::bad_alloc, which the core
// turns into NoMem, and nothing made before it is lost. Null means an object this library does not
// build yet (NotSupported).
JXDBConnectionImp* JXDBSybCtLibDatabaseImp::connectionImp(JXDBDatabaseImp*)
{
    // Held by a unique_ptr so that the handle is freed if making the connection throws. release()
    // comes only after the constructor has returned; from then on a second delete here would be an
    // error. The context passed in is null when no object has joined.
    std::unique_ptr<JXDBSybCtLibSystemHandle> handle(
        new JXDBSybCtLibSystemHandle(userName(), passWord(), serverName(), dbName(), cscontext()));
    // The connection owns the handle once it is built.
    auto* connection = new JXDBSybCtLibConnectionImp(this, handle.get(), status(), autoCommit());
    handle.release();
    return connection;
}

JXDBTableImp* JXDBSybCtLibDatabaseImp::tableImp(const JXDBDatabase& database, const JXCString& name)
{
    return new JXDBSybCtLibDatabaseTableImp(database, name, status());
}

JXDBSelectorImp* JXDBSybCtLibDatabaseImp::selectorImp(const JXDBDatabase& database, const JXDBCriterion& criterion)
{
    return new JXDBSybCtLibSelectorImp(database, criterion);
}

JXDBCursorImp* JXDBSybCtLibDatabaseImp::cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                                  const JXCString& sql, const JXDBConnection& connection)
{
    return new JXDBSybCtLibCursorImp(type, access, sql, connection, status());
}

JXDBCursorImp* JXDBSybCtLibDatabaseImp::cursorImp(JXDBCursor::CursorType type, JXDBCursor::CursorAccess access,
                                                  const JXCString& sql, const JXDBSchema&,
                                                  const JXDBConnection& connection)
{
    return cursorImp(type, access, sql, connection);
}

JXDBStoredProcImp* JXDBSybCtLibDatabaseImp::storedProcImp(const JXDBDatabase& database, const JXCString& name,
                                                          const JXDBStatus& status, const JXDBConnection& connection)
{
    return new JXDBSybCtLibStoredProcImp(database, name, status, connection);
}

// Every normal return gives a new result object, also when nothing was sent, so callers can read
// its status without testing for null. runDdl depends on this.
JXDBResultImp* JXDBSybCtLibDatabaseImp::executeSql(const JXCString& sql, const JXDBConnection& connection)
{
    std::unique_ptr<JXDBSybCtLibResultImp> result(new JXDBSybCtLibResultImp(connection, status()));
    // The cast yields null when the connection has no system handle or one of another type; the
    // next test turns that into NotConnected.
    JXDBSybCtLibSystemHandle::InUse handle(dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle()));
    // The order matters: the later tests reach through the handle, so the null test must come
    // first.
    if (!handle || !handle->cscommand() || jxdbConnectionDead(handle->csconn())) {
        result->changeError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return result.release();
    }
    result->setStatement(handle->newStatement());
    // Declared after the result and the handle, so it is destroyed before both. release() at the
    // end gives up ownership without deleting, so the result passed in here still exists when the
    // wrapper's destructor runs.
    JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), result.get());
    CS_COMMAND* command = handle->cscommand();
    jxdbStartCommand(command);
    // Traced before sending, so the statement is recorded even if the server then rejects it.
    jxdbTraceSql(tracer(), sql);
    // Only places the text in the command structure; nothing reaches the server until the command
    // is sent. CS_NULLTERM tells Client-Library to find the length from the terminating null.
    ct_command(command, CS_LANG_CMD, const_cast<CS_CHAR*>(sql.data()), CS_NULLTERM, CS_UNUSED);
    jxdbSend(command);
    return result.release();
}

// ---- DDL and the table list -------------------------------------------------------------------

namespace {

using Key = JXDBPhraseBook;

// A String or Blob column of 1 to 255 bytes has a variable-length type of its size.
bool fitsVariableType(const JXDBColumn& column)
{
    // Lengths 1 and 255 fit; 0, meaning no size to declare, and 256 do not, and the callers then
    // choose text or image.
    return column.storageLength() >= 1 && column.storageLength() <= 255;
}

}  // namespace

// The status is built from the result before the unique_ptr deletes it, so the caller receives
// nothing to free. Rows the statement might return are dropped with the result.
JXDBStatus JXDBSybCtLibDatabaseImp::runDdl(const JXCString& sql, const JXDBConnection& connection)
{
    std::unique_ptr<JXDBResultImp> result(executeSql(sql, connection));
    return JXDBStatus(*result);
}

void JXDBSybCtLibDatabaseImp::addStorageLength(long length, JXCString& typeText, const JXDBPhraseBook& book)
{
    jxdbAppendPhrases(typeText, book, {Key::SizeOpen});
    typeText.append(std::to_string(length).c_str());
    jxdbAppendPhrases(typeText, book, {Key::SizeClose});
}

void JXDBSybCtLibDatabaseImp::addPrecisionScale(const JXDBColumn& column, JXCString& typeText, int withScale,
                                                const JXDBPhraseBook& book,
                                                JXDBSybCtLibSystemHandle::ServerType serverType)
{
    // Leaves the type name bare, so the server applies its own default precision.
    if (serverType != JXDBSybCtLibSystemHandle::Tds50Server || column.precision() < 1)
        return;
    jxdbAppendPhrases(typeText, book, {Key::SizeOpen});
    typeText.append(std::to_string(column.precision()).c_str());
    // Precision 10 and scale 2 give "(10,2)"; with a negative scale, or with withScale 0, the text
    // is "(10)". A scale of 0 is written out.
    if (withScale && column.scale() >= 0) {
        jxdbAppendPhrases(typeText, book, {Key::Comma});
        typeText.append(std::to_string(column.scale()).c_str());
    }
    jxdbAppendPhrases(typeText, book, {Key::SizeClose});
}

// Replaces whatever typeText held. Several value types share one column type, so the value type
// cannot be recovered from the created column.
JXDBStatus JXDBSybCtLibDatabaseImp::useValueType(JXCString& typeText, const JXDBColumn& column,
                                                 const JXDBPhraseBook& book,
                                                 JXDBSybCtLibSystemHandle::ServerType serverType)
{
    typeText.clear();
    switch (column.type()) {
    case JXDBValue::NoType:
        return jxdbMissingPiece("Create Table", "column type");
    case JXDBValue::Char:
    case JXDBValue::UnsignedChar:
    case JXDBValue::Tiny:
    case JXDBValue::UnsignedTiny:
        typeText = book[Key::TinyIntTypeName];
        break;
    case JXDBValue::Short:
    case JXDBValue::UnsignedShort:
        typeText = book[Key::SmallIntTypeName];
        break;
    case JXDBValue::Int:
    case JXDBValue::UnsignedInt:
    case JXDBValue::Long:
    case JXDBValue::UnsignedLong:
        typeText = book[Key::IntTypeName];
        break;
    case JXDBValue::Float:
        typeText = book[Key::RealTypeName];
        break;
    case JXDBValue::Double:
        typeText = book[Key::FloatTypeName];
        // Scale is left out because float takes a precision alone.
        addPrecisionScale(column, typeText, 0, book, serverType);
        break;
    case JXDBValue::Decimal:
        // Servers before TDS 5.0 have no decimal type: money is the nearest they have.
        if (serverType == JXDBSybCtLibSystemHandle::Tds50Server) {
            typeText = book[Key::DecimalTypeName];
            addPrecisionScale(column, typeText, 1, book, serverType);
        } else {
            typeText = book[Key::MoneyTypeName];
        }
        break;
    case JXDBValue::Date:
    case JXDBValue::DateTime:
        typeText = book[Key::DateTimeTypeName];
        break;
    case JXDBValue::Duration:
        return JXDBStatus(JXMessage(JXDB_NOTSUPPORTED, "Duration data type", "Sybase"), JXDBStatus::NotSupported);
    case JXDBValue::String:
        // A length of 40 gives a varchar of 40, while 0 or 300 gives text, which takes no length.
        if (fitsVariableType(column)) {
            typeText = book[Key::VarCharTypeName];
            addStorageLength(column.storageLength(), typeText, book);
        } else {
            typeText = book[Key::TextTypeName];
        }
        break;
    case JXDBValue::Blob:
        if (fitsVariableType(column)) {
            typeText = book[Key::VarBinaryTypeName];
            addStorageLength(column.storageLength(), typeText, book);
        } else {
            typeText = book[Key::ImageTypeName];
        }
        break;
    default:
        break;
    }
    return JXDBStatus(JXMessage(JXDB_OK), JXDBStatus::Ok);
}

// Used when the column has no value type, so the native type alone decides. A native type outside
// the list is reported as a missing column type, which stops the statement before it is sent.
JXDBStatus JXDBSybCtLibDatabaseImp::useNativeType(JXCString& typeText, const JXDBColumn& column,
                                                  const JXDBPhraseBook& book,
                                                  JXDBSybCtLibSystemHandle::ServerType serverType)
{
    typeText.clear();
    // Native types take the storage length as it stands.
    switch (column.nativeType()) {
    case CS_CHAR_TYPE:
        typeText = book[Key::CharTypeName];
        addStorageLength(column.storageLength(), typeText, book);
        break;
    case CS_BINARY_TYPE:
        typeText = book[Key::BinaryTypeName];
        addStorageLength(column.storageLength(), typeText, book);
        break;
    case CS_TEXT_TYPE: typeText = book[Key::TextTypeName]; break;
    case CS_IMAGE_TYPE: typeText = book[Key::ImageTypeName]; break;
    case CS_TINYINT_TYPE: typeText = book[Key::TinyIntTypeName]; break;
    case CS_SMALLINT_TYPE: typeText = book[Key::SmallIntTypeName]; break;
    case CS_INT_TYPE: typeText = book[Key::IntTypeName]; break;
    case CS_REAL_TYPE: typeText = book[Key::RealTypeName]; break;
    case CS_FLOAT_TYPE: typeText = book[Key::FloatTypeName]; break;
    case CS_BIT_TYPE: typeText = book[Key::BitTypeName]; break;
    case CS_DATETIME_TYPE: typeText = book[Key::DateTimeTypeName]; break;
    case CS_DATETIME4_TYPE: typeText = book[Key::SmallDateTimeTypeName]; break;
    case CS_MONEY_TYPE: typeText = book[Key::MoneyTypeName]; break;
    case CS_MONEY4_TYPE: typeText = book[Key::SmallMoneyTypeName]; break;
    // On a server other than TDS 5.0 addPrecisionScale adds nothing, so numeric and decimal keep
    // their bare names here. Only useValueType falls back to money.
    case CS_NUMERIC_TYPE:
        typeText = book[Key::NumericTypeName];
        addPrecisionScale(column, typeText, 1, book, serverType);
        break;
    case CS_DECIMAL_TYPE:
        typeText = book[Key::DecimalTypeName];
        addPrecisionScale(column, typeText, 1, book, serverType);
        break;
    case CS_VARCHAR_TYPE:
        typeText = book[Key::VarCharTypeName];
        addStorageLength(column.storageLength(), typeText, book);
        break;
    case CS_VARBINARY_TYPE:
        typeText = book[Key::VarBinaryTypeName];
        addStorageLength(column.storageLength(), typeText, book);
        break;
    default:
        return jxdbMissingPiece("Create Table", "column type");
    }
    return JXDBStatus(JXMessage(JXDB_OK), JXDBStatus::Ok);
}

// Every check comes before the first append, and the type is built in a separate string; that is
// what keeps sql unchanged on failure.
JXDBStatus JXDBSybCtLibDatabaseImp::appendServerType(const JXDBColumn& column, const JXDBPhraseBook& book,
                                                     JXCString& sql, int withNullability,
                                                     JXDBSybCtLibSystemHandle::ServerType serverType,
                                                     JXDBSqlNameKind nameKind)
{
    if (column.name().isEmpty())
        return jxdbMissingPiece("Create Table", "column name");
    JXDBStatus name = jxdbCheckSqlName(column.name(), nameKind);
    if (!name.isValid())
        return name;
    JXCString typeText;
    // A value type wins when both are set; the native type is consulted only for NoType.
    JXDBStatus type = column.type() == JXDBValue::NoType ? useNativeType(typeText, column, book, serverType)
                                                         : useValueType(typeText, column, book, serverType);
    if (!type.isValid())
        return type;
    // Without nullability the empty text still stands between two spaces, so a parameter comes out
    // as "@p int" followed by two spaces.
    const char* nullText = !withNullability ? "" : column.nullAllowed() ? book[Key::Null] : book[Key::NotNull];
    sql.append(column.name());
    jxdbAppendPhrases(sql, book, {Key::Space});
    sql.append(typeText);
    jxdbAppendPhrases(sql, book, {Key::Space});
    sql.append(nullText);
    jxdbAppendPhrases(sql, book, {Key::Space});
    return JXDBStatus(JXMessage(JXDB_OK), JXDBStatus::Ok);
}

JXDBStatus JXDBSybCtLibDatabaseImp::createTable(const JXCString& name, const JXDBSchema& schema,
                                                const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (!schema.isValid())
        return schema.status();
    if (name.isEmpty())
        return jxdbMissingPiece("Create Table", "table name");
    if (schema.isEmpty())
        return jxdbMissingPiece("Create Table", "non-empty schema");
    JXDBStatus checked = jxdbCheckSqlName(name);
    if (!checked.isValid())
        return checked;
    // Read once, after the connection has passed its check, and used for all columns so that one
    // statement follows one server's rules.
    const JXDBSybCtLibSystemHandle::ServerType type = jxdbServerTypeOf(connection);
    const JXDBPhraseBook& book = phraseBook();
    JXCString sql;
    jxdbAppendPhrases(sql, book, {Key::Create, Key::Space, Key::Table, Key::Space});
    sql.append(name);
    jxdbAppendPhrases(sql, book, {Key::Space, Key::ListOpen});
    for (unsigned i = 0; i < schema.entries(); ++i) {
        if (i > 0)
            jxdbAppendPhrases(sql, book, {Key::Comma, Key::Space});
        // A bad column abandons the whole statement, even when earlier columns were already
        // appended; sql is local and is simply discarded. Each piece ends in a space, so the text
        // reads "a int NULL , b int NULL ".
        JXDBStatus column = appendServerType(schema[i], book, sql, 1, type);
        if (!column.isValid())
            return column;
    }
    jxdbAppendPhrases(sql, book, {Key::ListClose});
    return runDdl(sql, connection);
}

JXDBStatus JXDBSybCtLibDatabaseImp::createView(const JXCString& name, const JXDBSelectorBase& selector,
                                               const JXDBConnection& connection)
{
    // The empty schema means no column list, so the view takes its column names from the query.
    return createView(name, JXDBSchema(), selector, connection);
}

JXDBStatus JXDBSybCtLibDatabaseImp::createView(const JXCString& name, const JXDBSchema& columns,
                                               const JXDBSelectorBase& selector, const JXDBConnection& connection)
{
    // The selector is examined before the connection, so when both are invalid the caller sees the
    // selector's status.
    if (!selector.isValid())
        return selector.status();
    JXCString sql = selector.asString();
    // A selector that could not be written says why in its status.
    if (sql.isEmpty() && !selector.status().isValid())
        return selector.status();
    // Empty text with a valid selector status also arrives here and is reported as a missing body,
    // once the connection and the name have passed.
    return createView(name, columns, sql, connection);
}

JXDBStatus JXDBSybCtLibDatabaseImp::createView(const JXCString& name, const JXCString& sql,
                                               const JXDBConnection& connection)
{
    return createView(name, JXDBSchema(), sql, connection);
}

JXDBStatus JXDBSybCtLibDatabaseImp::createView(const JXCString& name, const JXDBSchema& columns, const JXCString& sql,
                                               const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (name.isEmpty())
        return jxdbMissingPiece("Create View", "view name");
    if (sql.isEmpty())
        return jxdbMissingPiece("Create View", "body");
    JXDBStatus checked = jxdbCheckSqlName(name);
    // The column names are checked only if the view name passed, so the first problem is the one
    // reported.
    if (checked.isValid() && !columns.isEmpty())
        checked = jxdbCheckSqlNames(columns);
    if (!checked.isValid())
        return checked;
    const JXDBPhraseBook& book = phraseBook();
    JXCString statement;
    jxdbAppendPhrases(statement, book, {Key::Create, Key::Space, Key::View, Key::Space});
    statement.append(name);
    // Skipped for an empty schema, as an empty pair of parentheses is not valid SQL.
    if (!columns.isEmpty()) {
        jxdbAppendPhrases(statement, book, {Key::ListOpen});
        jxdbAppendColumnNames(statement, columns, book, {Key::Comma, Key::Space});
        jxdbAppendPhrases(statement, book, {Key::ListClose});
    }
    jxdbAppendPhrases(statement, book, {Key::Space, Key::As, Key::Space});
    statement.append(sql);
    return runDdl(statement, connection);
}

JXDBStatus JXDBSybCtLibDatabaseImp::createProcedure(const JXCString& name, const JXCString& body,
                                                    const JXDBSchema& parameters, const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (name.isEmpty())
        return jxdbMissingPiece("Create Procedure", "procedure name");
    if (body.isEmpty())
        return jxdbMissingPiece("Create Procedure", "body");
    // This name kind admits the ";n" suffix that the default kind used for tables and views does
    // not.
    JXDBStatus checked = jxdbCheckSqlName(name, JXDBProcedureName);
    if (!checked.isValid())
        return checked;
    const JXDBSybCtLibSystemHandle::ServerType type = jxdbServerTypeOf(connection);
    const JXDBPhraseBook& book = phraseBook();
    JXCString sql;
    jxdbAppendPhrases(sql, book, {Key::Create, Key::Space, Key::Procedure, Key::Space});
    sql.append(name);
    jxdbAppendPhrases(sql, book, {Key::Space});
    for (unsigned i = 0; i < parameters.entries(); ++i) {
        if (i > 0)
            jxdbAppendPhrases(sql, book, {Key::Comma, Key::Space});
        const JXDBColumn& parameter = parameters[i];
        // Nullability is turned off because a parameter declaration takes no NULL or NOT NULL
        // here, and the parameter name kind demands the leading '@'.
        JXDBStatus column = appendServerType(parameter, book, sql, 0, type, JXDBParameterName);
        if (!column.isValid())
            return column;
        // Must follow the type, so it is added after appendServerType. An output parameter reads
        // "@p int   OUT"; one of another kind gets no keyword.
        if (parameter.paramType() == JXDBColumn::Out || parameter.paramType() == JXDBColumn::InOut)
            sql.append(" OUT");
    }
    jxdbAppendPhrases(sql, book, {Key::Space, Key::As, Key::Space});
    sql.append(body);
    return runDdl(sql, connection);
}

JXDBStatus JXDBSybCtLibDatabaseImp::createProcedure(const JXDBStoredProc& procedure, const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (!procedure.isValid())
        return procedure.status();
    // The procedure supplies the complete statement, so no name check or type mapping is done
    // here.
    JXCString text = procedure.text(connection, 0);
    if (text.isEmpty())
        return jxdbMissingPiece("Create Procedure", "body");
    return runDdl(text, connection);
}

// Whether the view exists is left to the server; its answer comes back in the returned status.
JXDBStatus JXDBSybCtLibDatabaseImp::dropView(const JXCString& name, const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (name.isEmpty())
        return jxdbMissingPiece("Drop View", "view name");
    JXDBStatus checked = jxdbCheckSqlName(name);
    if (!checked.isValid())
        return checked;
    const JXDBPhraseBook& book = phraseBook();
    JXCString sql;
    jxdbAppendPhrases(sql, book, {Key::Drop, Key::Space, Key::View, Key::Space});
    sql.append(name);
    return runDdl(sql, connection);
}

JXDBTable JXDBSybCtLibDatabaseImp::dbTables(const JXDBConnection& connection, const JXCString& namePattern,
                                            const JXCString& ownerPattern, int typeMask)
{
    // Both early returns give an empty table that carries the failure, so the caller checks the
    // table's status and not a null.
    if (!isValid())
        return JXDBTable(new JXDBSybCtLibResultTableImp(connection, "", status()));
    if (!connection.isValid())
        return JXDBTable(new JXDBSybCtLibResultTableImp(connection, "", connection.status()));
    const JXDBPhraseBook& book = phraseBook();
    // An empty pattern would match only an empty name in LIKE, so the wildcard takes its place.
    const JXCString name = namePattern.isEmpty() ? JXCString(book[Key::Wildcard]) : namePattern;
    const JXCString owner = ownerPattern.isEmpty() ? JXCString(book[Key::Wildcard]) : ownerPattern;
    JXDBDatabase database = connection.database();
    JXDBTable objects = database.table("dbo.sysobjects");
    JXDBTable users = database.table("dbo.sysusers");
    // These operators build an SQL condition and compare nothing in C++. The join on uid pairs
    // each object with its owner; the patterns then narrow both names.
    const JXDBCriterion join = (objects["uid"] == users["uid"]) && objects["name"].like(JXDBExpr(name)) &&
                               users["name"].like(JXDBExpr(owner));
    // One selector per kind of object; its constant "type" tells which bit found the row.
    auto kind = [&](int bit, const char* type) {
        JXDBSelector selector = database.selector();
        selector << objects["name"] << jxdbName("owner", users["name"]) << jxdbName("type", JXDBExpr(bit));
        // A null type puts in the condition 1 = 0, which no row meets, so the query returns its
        // three columns and no rows.
        selector.where(join && (type ? objects["type"] == JXDBExpr(type) : JXDBExpr(1) == JXDBExpr(0)));
        return selector;
    };
    // Sybase has no synonyms.
    typeMask &= ~8;
    // The type codes are those of sysobjects; the bits are the caller's mask values and come back
    // in the "type" column.
    static const struct {
        int bit;
        const char* type;
    } kinds[] = {{1, "U"}, {2, "S"}, {4, "V"}};
    // For a mask of 5 the loop takes "U" and then adds "V", so user tables carry 1 and views carry
    // 4. The flag is needed because the first selector must replace the empty query, not be
    // combined with it.
    JXDBSelectorBase query;
    bool any = false;
    for (const auto& k : kinds) {
        if (!(typeMask & k.bit))
            continue;
        if (any)
            query = query + kind(k.bit, k.type);
        else
            query = kind(k.bit, k.type);
        any = true;
    }
    // Reached for a mask of 0 or of 8 alone. Running a query that finds nothing gives the caller a
    // table of the usual shape.
    if (!any)
        query = kind(0, nullptr);
    // Ordering goes by column position, 1 for name and 2 for owner, and applies to the combined
    // rows, not to each kind separately.
    query.orderBy(1);
    query.orderBy(2);
    return query.execute(connection).table();
}
