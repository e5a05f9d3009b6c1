// The database object's DDL and table list: statements built from the phrase book and the
// caller's names, schemas and bodies, run through the object's own executeSql.
#include <cstdio>
#include <memory>

#include "JXDBColumn.h"
#include "JXDBCompoundSelector.h"
#include "JXDBConnection.h"
#include "JXDBDatabase.h"
#include "JXDBOracleDatabaseImp.h"
#include "JXDBOracleResultTableImp.h"
#include "JXDBOracleValue.h"
#include "JXDBPhraseBook.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBSqlName.h"
#include "JXDBStoredProc.h"
#include "JXMessage.h"

namespace {

typedef JXDBPhraseBook Book;

// Builds a fresh Ok status for each caller, so a successful builder hands back a value and leaves
// the database object's own status out of it.
JXDBStatus ok()
{
    return JXDBStatus(JXMessage(JXDB_OK), JXDBStatus::Ok);
}

// Shared by the column and parameter writers, so a Duration is refused with the same status
// whichever statement it was meant for.
JXDBStatus durationRefused()
{
    return JXDBStatus(JXMessage(JXDB_NOTSUPPORTED, "Duration data type", "ORACLE"), JXDBStatus::NotSupported);
}

JXDBStatus noColumnType()
{
    return JXDBOracleDatabaseImp::missing("Create Table", "column type");
}

// "(n)" and "(p,s)" in the book's size brackets.
JXCString sized(const Book& book, int size)
{
    // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes 11 plus the
    // terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", size);
    return JXCString(book[Book::SizeOpen]).append(digits).append(book[Book::SizeClose]);
}

// The precision comes first and the scale second, so 10 and 2 give (10,2) with the usual brackets
// and comma. The separator comes from the book, and snprintf cuts the text at the buffer's end
// rather than writing past it.
JXCString sized(const Book& book, int precision, int scale)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%d%s%d", precision, book[Book::Comma], scale);
    return JXCString(book[Book::SizeOpen]).append(digits).append(book[Book::SizeClose]);
}

// "<verb> <kind> <name>" (CREATE TABLE T), the name checked; false, the refusal in `status`, when
// it is no SQL name.
bool startStatement(JXCString& sql, const Book& book, Book::JXDBPhraseKey verb, Book::JXDBPhraseKey kind,
                    const JXCString& name, JXDBStatus& status)
{
    // This assigns rather than appends, so anything the string held before is dropped. Callers go
    // on adding to the same string once the name has been accepted.
    sql = book[verb];
    sql.append(book[Book::Space]).append(book[kind]).append(book[Book::Space]);
    return jxdbAppendSqlName(sql, name, JXDBQualifiedName, status);
}

}  // namespace

// Static and public because the free helpers in this file call it too. The status is only
// returned; the database object's own status stays as it was.
JXDBStatus JXDBOracleDatabaseImp::missing(const char* operation, const char* piece)
{
    return JXDBStatus(JXMessage(JXDB_MISSING, operation, piece), Missing);
}

// The unique_ptr frees the result once its status has been copied out. If executeSql gives no
// result object, the database object's own status is returned in its place.
JXDBStatus JXDBOracleDatabaseImp::runDdl(const JXCString& sql, const JXDBConnection& connection)
{
    std::unique_ptr<JXDBResultImp> result(executeSql(sql, connection));
    return result ? result->status() : JXDBStatus(*this);
}

// Writes `out` only for a type it accepts; the refusals return before touching it. The words come
// from the phrase book, and sizes are added only where the chosen type takes them.
JXDBStatus JXDBOracleDatabaseImp::jxdatatype(JXCString& out, const JXDBColumn& column, const JXDBPhraseBook& book)
{
    const unsigned length = column.storageLength();
    switch (column.type()) {
    case JXDBValue::NoType:
        return noColumnType();
    case JXDBValue::Char:
    case JXDBValue::UnsignedChar:
        out = book[Book::ByteTypeName];
        break;
    // Every integer width and sign shares one type word with no size, so a Tiny and an
    // UnsignedLong column are declared alike.
    case JXDBValue::Tiny:
    case JXDBValue::UnsignedTiny:
    case JXDBValue::Short:
    case JXDBValue::UnsignedShort:
    case JXDBValue::Int:
    case JXDBValue::UnsignedInt:
    case JXDBValue::Long:
    case JXDBValue::UnsignedLong:
        out = book[Book::IntTypeName];
        break;
    // Only the precision is written here, never the scale. A precision of zero leaves the bare
    // type word.
    case JXDBValue::Float:
        out = book[Book::RealTypeName];
        if (column.precision() > 0)
            out.append(sized(book, column.precision()));
        break;
    case JXDBValue::Double:
        out = book[Book::FloatTypeName];
        break;
    // The scale depends on the precision: 10 and 2 append (10,2), while a precision of 0 drops
    // both numbers, even if a scale is set.
    case JXDBValue::Decimal:
        out = book[Book::DecimalTypeName];
        if (column.precision() > 0)
            out.append(sized(book, column.precision(), column.scale()));
        break;
    case JXDBValue::Date:
    case JXDBValue::DateTime:
        out = book[Book::DateTimeTypeName];
        break;
    case JXDBValue::Duration:
        return durationRefused();
    // The limit itself still counts as short: a length equal to MaxStringLiteral gives the sized
    // type, and one more switches to the long text type, which is written without a size.
    case JXDBValue::String:
        if (length > JXDBOracleValue::MaxStringLiteral)
            out = book[Book::TextTypeName];
        else
            out = JXCString(book[Book::VarCharTypeName]).append(sized(book, static_cast<int>(length)));
        break;
    // Same rule as for strings, with MaxBlobLiteral as the last length that is still written as a
    // sized binary type.
    case JXDBValue::Blob:
        if (length > JXDBOracleValue::MaxBlobLiteral)
            out = book[Book::ImageTypeName];
        else
            out = JXCString(book[Book::BinaryTypeName]).append(sized(book, static_cast<int>(length)));
        break;
    default:
        out = JXCString();
        break;
    }
    return ok();
}

// Used when a column has no value type but names an Oracle type. The named type is kept whatever
// the length is: a long VarChar2 is not turned into the long text type as a long String is in
// jxdatatype.
JXDBStatus JXDBOracleDatabaseImp::oradatatype(JXCString& out, const JXDBColumn& column, const JXDBPhraseBook& book)
{
    const int length = static_cast<int>(column.storageLength());
    switch (column.nativeType()) {
    case JXDBOracleType::VarChar2:
        out = JXCString(book[Book::VarCharTypeName]).append(sized(book, length));
        break;
    case JXDBOracleType::Number:
        // A NUMBER without a precision is written bare: NUMBER(0,0) is no type the server takes.
        out = book[Book::NumericTypeName];
        if (column.precision() > 0)
            out.append(sized(book, column.precision(), column.scale()));
        break;
    case JXDBOracleType::Long:
        out = book[Book::TextTypeName];
        break;
    // ROWID and MLSLABEL are written as literals here, while the other types in this switch take
    // their words from the book.
    case JXDBOracleType::RowId:
        out = "ROWID";
        break;
    case JXDBOracleType::Date:
        out = book[Book::DateTimeTypeName];
        break;
    case JXDBOracleType::Raw:
        out = JXCString(book[Book::BinaryTypeName]).append(sized(book, length));
        break;
    case JXDBOracleType::LongRaw:
        out = book[Book::ImageTypeName];
        break;
    case JXDBOracleType::Char:
        out = JXCString(book[Book::CharTypeName]).append(sized(book, length));
        break;
    case JXDBOracleType::MlsLabel:
        out = "MLSLABEL";
        break;
    // Reached when the column has neither a value type nor one of the Oracle types above, so there
    // is nothing to declare it with.
    default:
        return noColumnType();
    }
    return ok();
}

// Gives type words without any size, because Oracle does not accept a length or precision on a
// procedure's formal parameter. The book goes unused, but the argument keeps the signature that
// TypeWriter requires.
JXDBStatus JXDBOracleDatabaseImp::jxparamtype(JXCString& out, const JXDBColumn& column, const JXDBPhraseBook&)
{
    const unsigned length = column.storageLength();
    switch (column.type()) {
    case JXDBValue::NoType:
        return noColumnType();
    case JXDBValue::Char:
    case JXDBValue::UnsignedChar:
    case JXDBValue::Tiny:
    case JXDBValue::UnsignedTiny:
    case JXDBValue::Short:
    case JXDBValue::UnsignedShort:
    case JXDBValue::Int:
    case JXDBValue::UnsignedInt:
    case JXDBValue::Long:
    case JXDBValue::UnsignedLong:
        out = "INTEGER";
        break;
    case JXDBValue::Float:
        out = "FLOAT";
        break;
    case JXDBValue::Double:
        out = "DOUBLE PRECISION";
        break;
    case JXDBValue::Decimal:
        out = "NUMBER";
        break;
    case JXDBValue::Date:
    case JXDBValue::DateTime:
        out = "DATE";
        break;
    case JXDBValue::Duration:
        return durationRefused();
    // The length is not written, yet it still decides the type: up to and including
    // MaxStringLiteral the parameter is VARCHAR2, beyond it LONG. Blobs choose between RAW and
    // LONG RAW in the same way.
    case JXDBValue::String:
        out = length > JXDBOracleValue::MaxStringLiteral ? "LONG" : "VARCHAR2";
        break;
    case JXDBValue::Blob:
        out = length > JXDBOracleValue::MaxBlobLiteral ? "LONG RAW" : "RAW";
        break;
    default:
        out = JXCString();
        break;
    }
    return ok();
}

// The counterpart of oradatatype for parameters: the same nine Oracle types, reduced to their bare
// words. An unlisted type is refused and leaves `out` alone.
JXDBStatus JXDBOracleDatabaseImp::oraparamtype(JXCString& out, const JXDBColumn& column, const JXDBPhraseBook&)
{
    switch (column.nativeType()) {
    case JXDBOracleType::VarChar2: out = "VARCHAR2"; break;
    case JXDBOracleType::Number: out = "NUMBER"; break;
    case JXDBOracleType::Long: out = "LONG"; break;
    case JXDBOracleType::RowId: out = "ROWID"; break;
    case JXDBOracleType::Date: out = "DATE"; break;
    case JXDBOracleType::Raw: out = "RAW"; break;
    case JXDBOracleType::LongRaw: out = "LONG RAW"; break;
    case JXDBOracleType::Char: out = "CHAR"; break;
    case JXDBOracleType::MlsLabel: out = "MLSLABEL"; break;
    default: return noColumnType();
    }
    return ok();
}

namespace {

// The common signature of the four type functions. It lets nameAndType serve table columns and
// procedure parameters, with the caller choosing the pair.
typedef JXDBStatus (*TypeWriter)(JXCString&, const JXDBColumn&, const JXDBPhraseBook&);

// The name (checked) and type text of a column: by its value type, else by its Oracle type.
JXDBStatus nameAndType(const JXDBColumn& column, const Book& book, TypeWriter byValue, TypeWriter byNative,
                       JXCString& name, JXCString& type)
{
    // The value type wins when both are set; the Oracle type is looked at only for NoType. The
    // type is settled before the name is checked, so a column with both wrong reports the type.
    JXDBStatus typed = column.type() != JXDBValue::NoType ? byValue(type, column, book) : byNative(type, column, book);
    if (!typed.isValid())
        return typed;
    // The helper's bool result is not needed, since a refused name leaves its reason in this
    // status, which is returned either way.
    JXDBStatus named;
    jxdbAppendSqlName(name, column.name(), JXDBSimpleName, named);
    return named;
}

}  // namespace

// The name and type are built in local strings and joined to `text` only after both are accepted.
// A refused column therefore leaves no half-written definition behind.
JXDBStatus JXDBOracleDatabaseImp::appendElement(const JXDBColumn& column, const JXDBPhraseBook& book,
                                                JXCString& text)
{
    if (column.name().isEmpty())
        return missing("Create Table", "column name");
    JXCString name, type;
    JXDBStatus written = nameAndType(column, book, jxdatatype, oradatatype, name, type);
    if (!written.isValid())
        return written;
    text.append(name).append(book[Book::Space]).append(type).append(book[Book::Space]);
    // Nullability is always spelled out, so the column never depends on the server's default.
    text.append(column.nullAllowed() ? book[Book::Null] : book[Book::NotNull]);
    return ok();
}

// Works like appendElement, but with the parameter type functions and a direction placed between
// name and type. For example, an In parameter P of type Int adds P IN INTEGER.
JXDBStatus JXDBOracleDatabaseImp::appendParameter(const JXDBColumn& column, const JXDBPhraseBook& book,
                                                  JXCString& text)
{
    if (column.name().isEmpty())
        return missing("Create Procedure", "parameter name");
    JXCString name, type;
    JXDBStatus written = nameAndType(column, book, jxparamtype, oraparamtype, name, type);
    if (!written.isValid())
        return written;
    // Left without a value because each listed case sets it and the default returns. The choice is
    // made before `text` is touched, so an unknown direction appends nothing.
    const char* direction;
    switch (column.paramType()) {
    case JXDBColumn::In: direction = "IN"; break;
    case JXDBColumn::Out: direction = "OUT"; break;
    case JXDBColumn::InOut: direction = "IN OUT"; break;
    default: return missing("Create Procedure", "parameter type");
    }
    text.append(name).append(book[Book::Space]).append(direction).append(book[Book::Space]).append(type);
    return ok();
}

// The checks run from connection to schema to name to column count, and the first failure is the
// one reported. The statement text is local, so an early return discards it and the server sees
// nothing.
JXDBStatus JXDBOracleDatabaseImp::createTable(const JXCString& name, const JXDBSchema& schema,
                                              const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (!schema.isValid())
        return schema.status();
    if (name.isEmpty())
        return missing("Create Table", "table name");
    if (schema.entries() == 0)
        return missing("Create Table", "schema columns");
    const Book& book = phraseBook();
    JXCString sql;
    JXDBStatus written;
    if (!startStatement(sql, book, Book::Create, Book::Table, name, written))
        return written;
    sql.append(book[Book::Space]).append(book[Book::ListOpen]);
    // The separator goes in front of every element but the first, so the list has no trailing
    // comma, which the server would reject.
    for (unsigned i = 0; i < schema.entries(); ++i) {
        if (i)
            sql.append(book[Book::Comma]).append(book[Book::Space]);
        // By now `sql` holds an unfinished statement; returning on a refused column keeps it from
        // being run.
        JXDBStatus element = appendElement(schema[i], book, sql);
        if (!element.isValid())
            return element;
    }
    sql.append(book[Book::ListClose]);
    return runDdl(sql, connection);
}

// The other three createView overloads end here, so the connection, name and body checks are
// written once. From `columns` only the names are used; their types and nullability are ignored.
JXDBStatus JXDBOracleDatabaseImp::createView(const JXCString& name, const JXDBSchema& columns, const JXCString& body,
                                             const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (name.isEmpty())
        return missing("Create View", "view name");
    if (body.isEmpty())
        return missing("Create View", "body");
    const Book& book = phraseBook();
    JXCString sql;
    JXDBStatus written;
    if (!startStatement(sql, book, Book::Create, Book::View, name, written))
        return written;
    sql.append(book[Book::Space]);
    // With no columns the brackets are left out altogether, and the view takes its column names
    // from the query.
    if (columns.entries() > 0) {
        sql.append(book[Book::ListOpen]);
        for (unsigned i = 0; i < columns.entries(); ++i) {
            if (i)
                sql.append(book[Book::Comma]).append(book[Book::Space]);
            // Column names are checked as simple names, while the view's own name was checked as a
            // qualified one. A refusal lands in `written`, and the unfinished text is dropped.
            if (!jxdbAppendSqlName(sql, columns[i].name(), JXDBSimpleName, written))
                return written;
        }
        sql.append(book[Book::ListClose]);
    }
    // The body is SQL the caller hands in: it runs as given.
    sql.append(book[Book::Space]).append(book[Book::As]).append(book[Book::Space]).append(body);
    return runDdl(sql, connection);
}

// The empty schema means no column list.
JXDBStatus JXDBOracleDatabaseImp::createView(const JXCString& name, const JXCString& body,
                                             const JXDBConnection& connection)
{
    return createView(name, JXDBSchema(), body, connection);
}

// Turns the selector into text and passes it on as the body. The selector is examined before the
// connection, so if both are invalid the selector's status is the one returned.
JXDBStatus JXDBOracleDatabaseImp::createView(const JXCString& name, const JXDBSchema& columns,
                                             const JXDBSelectorBase& selector, const JXDBConnection& connection)
{
    if (!selector.isValid())
        return selector.status();
    JXCString body = selector.asString();
    // Writing the text checks the names in it; a refusal stays in the selector's status.
    if (!selector.isValid())
        return selector.status();
    return createView(name, columns, body, connection);
}

JXDBStatus JXDBOracleDatabaseImp::createView(const JXCString& name, const JXDBSelectorBase& selector,
                                             const JXDBConnection& connection)
{
    return createView(name, JXDBSchema(), selector, connection);
}

// Does not look for the view first; whether it exists is left to the server, whose answer comes
// back through runDdl.
JXDBStatus JXDBOracleDatabaseImp::dropView(const JXCString& name, const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (name.isEmpty())
        return missing("Drop View", "view name");
    const Book& book = phraseBook();
    JXCString sql;
    JXDBStatus written;
    if (!startStatement(sql, book, Book::Drop, Book::View, name, written))
        return written;
    return runDdl(sql, connection);
}

// Unlike the table and view statements, this one first requires the database object's own status
// to be valid. It also takes its phrase book from the connection's database rather than from this
// object.
JXDBStatus JXDBOracleDatabaseImp::createProcedure(const JXCString& name, const JXCString& body,
                                                  const JXDBSchema& parameters, const JXDBConnection& connection)
{
    JXDBStatus own = status();
    if (!own.isValid())
        return own;
    if (!connection.isValid())
        return connection.status();
    if (name.isEmpty())
        return missing("Create Procedure", "procedure name");
    if (body.isEmpty())
        return missing("Create Procedure", "body");
    const Book& book = connection.database().phraseBook();
    JXCString sql;
    JXDBStatus written;
    if (!startStatement(sql, book, Book::Create, Book::Procedure, name, written))
        return written;
    sql.append(book[Book::Space]);
    // A procedure without parameters gets no brackets, because Oracle does not accept an empty
    // pair in the declaration.
    if (parameters.entries() > 0) {
        sql.append(book[Book::ListOpen]);
        for (unsigned i = 0; i < parameters.entries(); ++i) {
            if (i)
                sql.append(book[Book::Comma]);
            JXDBStatus parameter = appendParameter(parameters[i], book, sql);
            if (!parameter.isValid())
                return parameter;
        }
        sql.append(book[Book::ListClose]);
    }
    // The body follows on a line of its own after AS and is added as the caller wrote it, without
    // any check beyond not being empty.
    sql.append(book[Book::Space]).append(book[Book::As]).append(book[Book::Space]).append("\n").append(body);
    return runDdl(sql, connection);
}

// Here the name, parameters and body are not assembled piece by piece. The stored text has to
// supply everything that follows the word CREATE, so startStatement is not used.
JXDBStatus JXDBOracleDatabaseImp::createProcedure(const JXDBStoredProc& procedure, const JXDBConnection& connection)
{
    JXDBStatus own = status();
    if (!own.isValid())
        return own;
    if (!connection.isValid())
        return connection.status();
    if (!procedure.isValid())
        return procedure.status();
    // Asked for only after the connection and procedure have passed their checks, since the text
    // is obtained with that connection. An empty text is reported as a missing body.
    JXCString source = procedure.text(connection, 0);
    if (source.isEmpty())
        return missing("Create Procedure", "body");
    const Book& book = connection.database().phraseBook();
    return runDdl(JXCString(book[Book::Create]).append(book[Book::Space]).append(source), connection);
}

// The return type leaves no room for a status, so failures travel inside a result table built with
// no result behind it. Otherwise one select is built per requested kind, the selects are combined,
// and the whole is ordered and executed.
JXDBTable JXDBOracleDatabaseImp::dbTables(const JXDBConnection& connection, const JXCString& namePattern,
                                          const JXCString& ownerPattern, int typeMask)
{
    JXDBStatus own = status();
    if (!own.isValid())
        return JXDBTable(new JXDBOracleResultTableImp(connection, JXCString(), own, nullptr, 0));
    if (!connection.isValid())
        return JXDBTable(new JXDBOracleResultTableImp(connection, JXCString(), connection.status(), nullptr, 0));

    JXDBDatabase database = connection.database();
    const Book& book = database.phraseBook();
    // Oracle keeps unquoted names in upper case and LIKE heeds case, so a pattern such as emp% has
    // to become EMP% to find anything.
    JXCString names = toUpper(namePattern);
    JXCString owners = toUpper(ownerPattern);
    if (names.isEmpty())
        names = book[Book::Wildcard];
    if (owners.isEmpty())
        owners = book[Book::Wildcard];

    JXDBTable objects = database.table("ALL_OBJECTS");
    JXDBColumn objectName = objects["OBJECT_NAME"], owner = objects["OWNER"], objectType = objects["OBJECT_TYPE"];
    // Shared by every branch: `kind` combines it with the test for one kind of object.
    const JXDBCriterion matching = objectName.like(JXDBExpr(names)) && owner.like(JXDBExpr(owners));
    // One select per kind, its mask bit as the TYPE column.
    auto kind = [&](int type, const JXDBCriterion& criterion) {
        JXDBSelector selector = database.selector(matching && criterion);
        // The order of these three columns matters, because the sorting below refers to them by
        // position.
        selector << jxdbName("name", objectName) << jxdbName("owner", owner) << jxdbName("type", JXDBExpr(type));
        return selector;
    };
    // The first two rows both look for TABLE and differ only in the owner test, so no table is
    // listed under both bits.
    const struct {
        int bit;
        JXDBCriterion criterion;
    } kinds[] = {
        {1, objectType == JXDBExpr("TABLE") && owner != JXDBExpr("SYS")},
        {2, objectType == JXDBExpr("TABLE") && owner == JXDBExpr("SYS")},
        {4, objectType == JXDBExpr("VIEW")},
        {8, objectType == JXDBExpr("SYNONYM")},
    };
    JXDBSelectorBase listed;
    bool any = false;
    // A mask of 5 takes the rows for 1 and 4: the first select replaces the empty `listed`, and
    // the second is added to it. Bits other than these four are ignored.
    for (const auto& k : kinds) {
        if (!(typeMask & k.bit))
            continue;
        JXDBSelector selector = kind(k.bit, k.criterion);
        listed = any ? JXDBSelectorBase(listed + selector) : JXDBSelectorBase(selector);
        any = true;
    }
    // When no known bit is set, a condition that is never true still yields a proper query, so the
    // caller gets the usual three columns and no rows.
    if (!any)
        listed = kind(0, JXDBExpr(1) == JXDBExpr(0));
    // Position 1 is the name and 2 the owner. The calls must stay in this order for the name to be
    // the leading sort key.
    listed.orderBy(1);
    listed.orderBy(2);
    return listed.execute(connection).table();
}
