/*
 * Describes a stored procedure or function, collects its arguments in buffers and runs it as a
 * PL/SQL block on the connection cursor. The describe fills the schema and one buffer per
 * parameter, at matching indexes. Values passed in go to those buffers, the block is written and
 * parsed, the buffers are bound by address, and the execution reads and writes them in place.
 * Parse and binds are reused until a value, the cursor areas or the statement on the connection
 * cursor changes. Output values are copied to the caller's variables only when asked for after the
 * execution.
 */
#include "JXDBOracleStoredProcImp.h"

#include <algorithm>
#include <cstdio>

#include "JXDBExpr.h"
#include "JXDBOraFullName.h"
#include "JXDBOracleCallInterface.h"
#include "JXDBOracleData.h"
#include "JXDBOracleProcedureCursors.h"
#include "JXDBOracleResultImp.h"
#include "JXDBOracleSystemHandle.h"
#include "JXDBOracleValue.h"
#include "JXDBPhraseBook.h"
#include "JXDBReader.h"
#include "JXDBSelector.h"
#include "JXDBSqlName.h"
#include "JXDBTable.h"
#include "JXMessage.h"
#include "ociapr.h"

namespace {

typedef JXDBPhraseBook Book;

// Return codes of odessp the procedure tells apart.
const ub2 ObjectDoesNotExist = 6564;
const ub2 ParametersNotDescribed = 20003;

// Parameter buffer sizes the describe does not give.
const unsigned VarChar2Buffer = 2000;
const unsigned RawOrCharBuffer = 255;

// The thirteen arrays of one describe, 512 entries each.
struct Description {
    // The arrays run in parallel: entry k of each one belongs to the same argument, or to the same
    // part of a composite argument.
    ub2 overload[JXDBOracleStoredProcImp::DescribeEntries];
    ub2 position[JXDBOracleStoredProcImp::DescribeEntries];
    ub2 level[JXDBOracleStoredProcImp::DescribeEntries];
    text name[JXDBOracleStoredProcImp::DescribeEntries][JXDBOracleStoredProcImp::ArgumentNameBytes];
    ub2 nameLength[JXDBOracleStoredProcImp::DescribeEntries];
    ub2 dataType[JXDBOracleStoredProcImp::DescribeEntries];
    ub1 defaultSupplied[JXDBOracleStoredProcImp::DescribeEntries];
    ub1 mode[JXDBOracleStoredProcImp::DescribeEntries];
    ub4 dataSize[JXDBOracleStoredProcImp::DescribeEntries];
    sb2 precision[JXDBOracleStoredProcImp::DescribeEntries];
    sb2 scale[JXDBOracleStoredProcImp::DescribeEntries];
    ub1 radix[JXDBOracleStoredProcImp::DescribeEntries];
    ub4 spare[JXDBOracleStoredProcImp::DescribeEntries];
};

// A mode outside 0 to 2 yields NoParamType, which makes addParamValue decide the direction by
// whether an address was given.
JXDBColumn::ParamType directionOf(ub1 mode)
{
    switch (mode) {
    case 0: return JXDBColumn::In;
    case 1: return JXDBColumn::Out;
    case 2: return JXDBColumn::InOut;
    default: return JXDBColumn::NoParamType;
    }
}

// Bytes of the buffer of a parameter or return value of `type`.
unsigned bufferSize(short type, short precision, short scale, ub4 dataSize)
{
    unsigned size = 0;
    switch (type) {
    case JXDBOracleType::VarChar2: size = VarChar2Buffer; break;
    case JXDBOracleType::Raw:
    case JXDBOracleType::Char: size = RawOrCharBuffer; break;
    case JXDBOracleType::Long:
    case JXDBOracleType::LongRaw: size = static_cast<ub2>(dataSize); break;
    default: break;
    }
    // Types without a fixed size above, and a LONG described with size 0, take their length from
    // toOciBindLength; a negative length counts as 0.
    if (size == 0)
        size = static_cast<unsigned>(std::max(0, JXDBOracleValue::toOciBindLength(type, precision, scale, 0)));
    return size;
}

// The caller takes ownership: getParams puts the buffer into paramData or returnData, and
// destroyBuffers frees it.
JXDBOracleData* newBuffer(short type, short precision, short scale, ub4 dataSize)
{
    return new JXDBOracleData(bufferSize(type, precision, scale, dataSize), type,
                              JXDBOracleValue::toValueType(type, precision, scale),
                              JXDBOracleValue::toOciEtype(type, precision, scale));
}

const text* textOf(const char* s)
{
    return reinterpret_cast<const text*>(s);
}

// The block's placeholder of the parameter at `index` (from 0): ":001" for the first.
JXCString placeholderOf(size_t index)
{
    char placeholder[16];
    // The number is the parameter's place in the whole list, so index 11 gives ":012" whether or
    // not earlier parameters are in the call. Numbering from 1 keeps clear of ":0", the return
    // value's placeholder.
    std::snprintf(placeholder, sizeof placeholder, ":%03u", static_cast<unsigned>(index + 1));
    return placeholder;
}

JXDBStatus okStatus()
{
    return JXDBStatus(JXMessage(JXDB_OK), JXDBStatus::Ok);
}

// Records `failure` in `status` (the first error is kept).
void keepFailure(JXDBStatus* status, const JXDBStatus& failure)
{
    status->setError(failure.errorCode(), failure.flag(), failure.message(), failure.vendorMessage1(),
                     failure.vendorMessage2(), failure.vendorError1(), failure.vendorError2());
}

}  // namespace

JXDBOracleStoredProcImp::JXDBOracleStoredProcImp(const JXDBDatabase& database, const JXCString& name,
                                                 const JXDBStatus& status, const JXDBConnection& connection)
    : JXDBStoredProcImp(database, name, status)
{
    // This describe is the one made with cursors, so it also creates the cursor areas; those made
    // through params() leave them alone.
    paramSchema_ = getParams(name, connection, this, 1);
}

JXDBOracleStoredProcImp::~JXDBOracleStoredProcImp()
{
    destroyBuffers();
}

void JXDBOracleStoredProcImp::destroyBuffers()
{
    paramData.clearAndDestroy();
    returnData.reset();
    // passed() takes a list of matching size as the previous call, so the list must go together
    // with the buffers it speaks of.
    inBlock.clear();
}

JXDBOracleData* JXDBOracleStoredProcImp::paramAt(size_t i) const
{
    return static_cast<JXDBOracleData*>(paramData.at(i));
}

void JXDBOracleStoredProcImp::adopt(const JXDBStatus& failure)
{
    keepFailure(this, failure);
}

bool JXDBOracleStoredProcImp::nameAccepted(const JXCString& name, JXDBStatus* status)
{
    // The name goes into a PL/SQL block, which runs whatever statements it holds.
    JXDBStatus checked = jxdbCheckSqlName(name, JXDBQualifiedName);
    if (checked.isValid())
        return true;
    keepFailure(status, checked);
    return false;
}

JXDBSchema JXDBOracleStoredProcImp::getParams(const JXCString& name, const JXDBConnection& connection,
                                              JXDBStatus* status, int withCursors)
{
    JXDBSchema schema;
    if (name.isEmpty()) {
        status->setError(Missing, 0, JXMessage(JXDB_MISSING, "Procedure Instantiation", "procedure name"), 0, 0);
        return schema;
    }
    // The old description is given up before the name and the session are checked, so a refusal
    // below leaves no buffers and an unknown existence instead of the state of an earlier
    // describe.
    existence = NotKnown;
    destroyBuffers();
    prepared = 0;
    if (!nameAccepted(name, status))
        return schema;
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
    if (!connection.isValid() || !handle || !handle->isOpen()) {
        keepFailure(status, connection.isValid() ? JXDBStatus(JXMessage(JXDB_NOTCONNECTED), NotConnected)
                                                 : connection.status());
        return schema;
    }

    // The parentheses zero all arrays, so an entry the describe does not fill reads as 0.
    std::unique_ptr<Description> d(new Description());
    // Goes in as the room in the arrays and comes back as the number of entries filled.
    ub4 count = DescribeEntries;
    cda_def* lda = handle->lda();
    {
        JXDBOracleCallWrapper wrapper;
        odessp(lda, textOf(name.data()), -1, nullptr, -1, nullptr, -1, d->overload, d->position, d->level, d->name,
               d->nameLength, d->dataType, d->defaultSupplied, d->mode, d->dataSize, d->precision, d->scale, d->radix,
               d->spare, &count);
    }
    switch (lda->rc) {
    case 0:
        existence = Exists;
        break;
    case ObjectDoesNotExist:
        existence = DoesNotExist;
        count = 0;
        break;
    case ParametersNotDescribed:
        // The procedure is there but its parameters are unknown. With hasParamInfo at 0,
        // addParamValue answers Ok without storing anything and fetchReturnParams delivers
        // nothing.
        existence = Exists;
        hasParamInfo = 0;
        count = 0;
        break;
    default:
        JXDBOracleCallInterface::ldaError(lda, handle->serverName(), status);
        existence = NotKnown;
        count = 0;
        break;
    }
    if (lda->rc != ParametersNotDescribed)
        hasParamInfo = 1;
    count = std::min<ub4>(count, DescribeEntries);

    std::vector<JXDBSchema> rowSchemas;
    // The rows of a cursor variable are the level-2 entries right after it.
    int latestCursor = -1;
    // Example: a function with a number A and a cursor C whose rows have X and Y. The entry at
    // position 0 makes returnData; A and C, at level 0, go to the schema and to paramData; X and
    // Y, at level 2, go to the row schema opened by C. Entries at level 1 match neither branch and
    // are passed over.
    for (ub4 k = 0; k < count; ++k) {
        // Only the first overload met is this procedure; standalone procedures have one.
        if (d->overload[k] != d->overload[0])
            continue;
        const short type = static_cast<short>(d->dataType[k]);
        const short precision = d->precision[k];
        const short scale = d->scale[k];
        // The name is built from its length, bounded by the size of its slot, and does not depend
        // on a terminating null.
        const JXCString argument(reinterpret_cast<const char*>(d->name[k]),
                                 std::min<size_t>(d->nameLength[k], ArgumentNameBytes));
        const JXDBValue::ValueType valueType = JXDBOracleValue::toValueType(type, precision, scale);
        const JXDBColumn column(argument, valueType, d->dataSize[k], type, precision, scale, 1,
                                directionOf(d->mode[k]));
        if (d->position[k] == 0) {
            // The return value; the entries beneath it describe its parts, which are not read.
            if (d->level[k] == 0 && !returnData)
                returnData.reset(newBuffer(type, precision, scale, d->dataSize[k]));
            continue;
        }
        if (d->level[k] == 0) {
            // Each new top-level parameter closes the cursor before it; otherwise the level-2
            // parts of a later composite parameter would be added to that cursor's rows.
            latestCursor = -1;
            if (type == JXDBOracleType::CursorVariable && withCursors) {
                // An index is kept, not a pointer, because rowSchemas may move its elements when
                // it grows.
                latestCursor = static_cast<int>(rowSchemas.size());
                rowSchemas.emplace_back();
            }
            // Schema and paramData grow together, so index i means the same parameter in both;
            // addParamValue and asString depend on this.
            schema.appendColumn(column);
            paramData.append(newBuffer(type, precision, scale, d->dataSize[k]));
        } else if (d->level[k] == 2 && withCursors && latestCursor >= 0) {
            rowSchemas[static_cast<size_t>(latestCursor)].appendColumn(column);
        }
    }
    // A return value reads as NULL until an execution writes it.
    if (returnData)
        returnData->indicator = -1;
    // A describe without cursors keeps the earlier areas, since results may share them. bind()
    // then checks that there are enough of them for the cursor parameters now described.
    if (withCursors) {
        cursorSchemas = rowSchemas;
        cursorCount = static_cast<int>(cursorSchemas.size());
        cursors = cursorCount ? std::make_shared<JXDBOracleProcedureCursors>(cursorSchemas) : nullptr;
    }
    // An error in `status`, even one from before this call, leaves the description marked as not
    // known, so the next params() describes again.
    paramsKnown_ = status->isValid() ? 1 : 0;
    return schema;
}

JXDBSchema JXDBOracleStoredProcImp::params(const JXDBConnection& connection, int force)
{
    if (!connection.isValid()) {
        adopt(connection.status());
        return JXDBSchema();
    }
    if (force) {
        // A forced describe also destroys the parameter buffers, and with them the values passed
        // since the last execution.
        paramsKnown_ = 0;
        paramSchema_ = JXDBSchema();
    }
    if (paramsKnown_)
        return paramSchema_;
    paramSchema_ = getParams(name(), connection, this, 0);
    return paramSchema_;
}

int JXDBOracleStoredProcImp::exists(const JXDBConnection& connection, int force)
{
    if (existence != NotKnown && !force)
        return existence == Exists ? 1 : 0;
    existence = NotKnown;
    params(connection, force);
    // 0 is returned both for a procedure that does not exist and for one whose describe failed,
    // where existence is still NotKnown.
    return existence == Exists ? 1 : 0;
}

JXCString JXDBOracleStoredProcImp::text(const JXDBConnection& connection, int force)
{
    if (!connection.isValid()) {
        adopt(connection.status());
        return JXCString();
    }
    if (!nameAccepted(name(), this))
        return JXCString();
    if (force)
        procText_ = JXCString();
    // Empty text means not read yet, so a procedure for which no source lines are found is queried
    // again at each call.
    if (!procText_.isEmpty())
        return procText_;

    // The lines of the procedure of this name in its owner's schema (the connected user's when the
    // name has no owner), in their order.
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
    JXDBOraFullName fullName(name());
    JXCString owner = fullName.ownerName();
    if (owner.isEmpty() && handle)
        owner = handle->userName();
    JXDBDatabase database = connection.database();
    JXDBTable source = database.table("ALL_SOURCE");
    // The names are compared in upper case, as the data dictionary stores names created without
    // quotes.
    JXDBSelector selector = database.selector(source["NAME"] == JXDBExpr(toUpper(fullName.objectName())) &&
                                              source["OWNER"] == JXDBExpr(toUpper(owner)) &&
                                              (source["TYPE"] == JXDBExpr("PROCEDURE") ||
                                               source["TYPE"] == JXDBExpr("FUNCTION")));
    selector << source["TEXT"];
    selector.orderBy(source["LINE"]);
    JXDBReader reader = selector.reader(connection);
    JXCString lines;
    while (reader()) {
        JXCString line;
        reader >> line;
        // The lines are joined without a separator because the dictionary keeps the line breaks
        // within the text.
        lines.append(line);
    }
    // Lines read before a failure are no text.
    if (reader.status().errorCode() != EndOfFetch) {
        adopt(reader.status());
        return JXCString();
    }
    procText_ = lines;
    return procText_;
}

JXDBStatus JXDBOracleStoredProcImp::drop(const JXDBConnection& connection)
{
    if (!connection.isValid())
        return connection.status();
    if (name().isEmpty())
        return JXDBStatus(JXMessage(JXDB_MISSING, "Drop Procedure", "procedure name"), Missing);
    JXDBStatus checked = jxdbCheckSqlName(name(), JXDBQualifiedName);
    if (!checked.isValid())
        return checked;
    const Book& book = connection.database().phraseBook();
    JXCString sql(book[Book::Drop]);
    // A return value found by the describe is what tells a function from a procedure here.
    sql.append(book[Book::Space]).append(returnData ? "FUNCTION" : book[Book::Procedure]);
    sql.append(book[Book::Space]).append(name());
    // The statement runs with a copy, so a failed drop is reported in the returned status. An
    // error the object already holds is in the copy too, and existence then stays as it was.
    JXDBStatus dropped = *this;
    std::unique_ptr<JXDBResultImp> result(JXDBOracleCallInterface::executeSql(sql, connection, &dropped));
    // The text stays known, so that the procedure can be made again from it.
    if (dropped.isValid())
        existence = DoesNotExist;
    return dropped;
}

JXDBStatus JXDBOracleStoredProcImp::addParamValue(const JXDBValue& value, void* address)
{
    // Nothing below changes a status that already holds an error.
    if (!isValid())
        return *this;
    // Describes through the database's own connection if no description is known, so that the
    // buffers exist before one is looked up.
    if (!paramsKnown_)
        paramSchema_ = params(database().connection(), 0);
    if (!hasParamInfo)
        return okStatus();
    // Repeats only to pass over cursor variables. With position_ at 0 and the parameters (cursor,
    // number), the first turn moves to 1, the second stores the value there and leaves position_
    // at 2.
    while (isValid()) {
        JXDBOracleData* buffer = position_ >= 0 ? paramAt(static_cast<size_t>(position_)) : nullptr;
        if (!buffer) {
            setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, "JXDBStoredProc", name()), 0, 0);
            break;
        }
        // A cursor variable takes no value: the value goes to the next parameter.
        if (buffer->oracleType == JXDBOracleType::CursorVariable) {
            ++position_;
            continue;
        }
        buffer->convertToData(value, *this);
        if (!isValid())
            break;
        // The direction asked for by the caller comes first, then the described one, and last the
        // address: with one the parameter counts as InOut, without one as In.
        JXDBColumn::ParamType direction = requestedDirection();
        if (direction == JXDBColumn::NoParamType)
            direction = paramSchema_[static_cast<unsigned>(position_)].paramType();
        if (direction == JXDBColumn::NoParamType)
            direction = address ? JXDBColumn::InOut : JXDBColumn::In;
        const bool delivers = direction == JXDBColumn::Out || direction == JXDBColumn::InOut;
        buffer->hasValue = 1;
        buffer->appType = value.type();
        // A null address marks a parameter with nothing to deliver; fetchReturnParams skips it. An
        // In parameter gets null even if the caller gave an address.
        buffer->appAddress = delivers ? address : nullptr;
        // A value may have grown its buffer: bind again.
        prepared = 0;
        ++position_;
        break;
    }
    return *this;
}

std::vector<char> JXDBOracleStoredProcImp::passed() const
{
    // Example: with parameters ID and a cursor, a first call with ID gives {1, 1}. reset() then
    // clears the marks, and a second call without values returns that same list from inBlock. If
    // the first call has no values, inBlock is still empty, its size differs, and the result is
    // {0, 1}.
    std::vector<char> given(paramData.entries(), 0);
    bool any = false;
    for (size_t i = 0; i < paramData.entries(); ++i) {
        given[i] = paramAt(i)->hasValue ? 1 : 0;
        any = any || given[i];
    }
    // Executed again without new values: the call is the one before, with the buffers as they are.
    if (!any && inBlock.size() == given.size())
        return inBlock;
    // Cursor variables take no value and so are never marked by addParamValue; they are put into
    // the call here.
    for (size_t i = 0; i < paramData.entries(); ++i)
        if (paramAt(i)->oracleType == JXDBOracleType::CursorVariable)
            given[i] = 1;
    return given;
}

JXCString JXDBOracleStoredProcImp::asString()
{
    if (!isValid())
        return JXCString();
    const std::vector<char> included = passed();
    // The list's size stands for "no argument"; the call is then written without parentheses.
    size_t last = included.size();
    for (size_t i = 0; i < included.size(); ++i)
        if (included[i])
            last = i;
    JXCString block("BEGIN\n");
    if (returnData)
        block.append(":0 := ");
    block.append(name());
    if (last != included.size()) {
        block.append("(");
        // With A, B and C, of which A and C are given, the list reads "(A => :001,C => :003)".
        // Named notation lets B be left out and take its default. The last included argument is
        // the one at `last`, so no comma trails.
        for (size_t i = 0; i <= last; ++i) {
            if (!included[i])
                continue;
            block.append(paramSchema_[static_cast<unsigned>(i)].name()).append(" => ").append(placeholderOf(i));
            if (i != last)
                block.append(",");
        }
        block.append(")");
    }
    block.append(";\nEND;");
    return block;
}

void JXDBOracleStoredProcImp::bind(const JXDBConnection& connection)
{
    if (!isValid())
        return;
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
    if (!handle) {
        setError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return;
    }
    cda_def* cda = handle->cda();
    // Oracle keeps the addresses given to obndra and uses them at oexec. Buffers, indicators and
    // lengths must therefore stay where they are until the execution, and a buffer that may have
    // moved needs a new bind.
    if (returnData) {
        JXDBOracleCallWrapper wrapper;
        if (obndra(cda, textOf(":0"), -1, returnData->data(), static_cast<sword>(returnData->capacity()),
                   returnData->externalType, -1, &returnData->indicator, &returnData->returnLength, nullptr, 0,
                   nullptr, nullptr, -1, -1) != 0) {
            JXDBOracleCallInterface::cdaError(handle->lda(), cda, handle->serverName(), this);
            return;
        }
    }
    const std::vector<char> included = passed();
    // Counts cursor parameters only. In (ID, C1, NAME, C2) the cursors have indexes 1 and 3 but
    // take areas 0 and 1.
    unsigned nextArea = 0;
    for (size_t i = 0; i < paramData.entries(); ++i) {
        JXDBOracleData* buffer = paramAt(i);
        const bool cursor = buffer->oracleType == JXDBOracleType::CursorVariable;
        if (!included[i])
            continue;
        ub1* address = buffer->data();
        if (cursor) {
            // Only the cursor variables of the first describe have areas.
            if (!cursors || nextArea >= cursors->count()) {
                setError(InvalidUsage, 0,
                         JXMessage(JXDB_INVALIDUSAGE, "JXDBStoredProc",
                                   "its cursor parameters changed since it was made; make it again"),
                         0, 0);
                return;
            }
            // A cursor variable is bound by its cursor data area, not by the buffer, which
            // supplies only type, capacity and indicator.
            address = reinterpret_cast<ub1*>(cursors->area(nextArea++));
        }
        const JXCString placeholder = placeholderOf(i);
        JXDBOracleCallWrapper wrapper;
        if (obndra(cda, textOf(placeholder.data()), -1, address, static_cast<sword>(buffer->capacity()),
                   buffer->externalType, -1, &buffer->indicator, cursor ? nullptr : &buffer->returnLength, nullptr,
                   0, nullptr, nullptr, -1, -1) != 0) {
            JXDBOracleCallInterface::cdaError(handle->lda(), cda, handle->serverName(), this);
            return;
        }
    }
    // Remembers what the next execution needs in order to skip parse and bind: the arguments in
    // the block, the connection, and the parse count, read after the block itself was parsed.
    prepared = isValid() ? 1 : 0;
    inBlock = included;
    preparedOn = connection;
    preparedGeneration = handle->parseGeneration();
}

bool JXDBOracleStoredProcImp::stillPrepared(const JXDBConnection& connection) const
{
    // Any statement parsed on the connection cursor since replaces the block and its binds.
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
    // Sessions are compared by handle, so another connection object on the same session can still
    // use the prepared block.
    return prepared && handle && handle == JXDBOracleCallInterface::session(preparedOn) &&
           handle->parseGeneration() == preparedGeneration;
}

JXDBResultImp* JXDBOracleStoredProcImp::execute(const JXDBConnection& connection)
{
    if (!connection.isValid()) {
        // The values passed for this call are dropped on this path too, so they do not slip into
        // the next call.
        reset();
        return new JXDBOracleResultImp(connection, connection.status());
    }
    if (!stillPrepared(connection))
        prepared = 0;
    // The areas an earlier result still reads stay with it; this execution gets its own.
    if (cursors && cursors.use_count() > 1) {
        cursors = std::make_shared<JXDBOracleProcedureCursors>(cursorSchemas);
        // The block's binds still point at the old areas, so it must be bound again to reach the
        // new ones.
        prepared = 0;
    }
    // The block is parsed before anything is bound, because a parse discards the binds of the
    // statement before it.
    if (!prepared && isValid()) {
        JXDBOracleCallInterface::parse(1, asString(), connection, this);
        if (isValid())
            bind(connection);
    }
    JXDBOracleSystemHandle* handle = JXDBOracleCallInterface::session(connection);
    if (isValid() && handle) {
        cda_def* cda = handle->cda();
        // Reported before oexec runs, and so whether or not the execution succeeds.
        handle->statementExecuted();
        if (cursors)
            cursors->markExecuted();
        JXDBOracleCallWrapper wrapper;
        if (oexec(cda) == 0 && cda->rc == 0)
            executed = 1;
        else
            JXDBOracleCallInterface::cdaError(handle->lda(), cda, handle->serverName(), this);
    }
    reset();
    // The result shares the cursor areas. While it or one of its tables lives, the use count stays
    // above 1 and the next execution makes new areas.
    return new JXDBOracleResultImp(connection, *this, cursors);
}

void JXDBOracleStoredProcImp::reset()
{
    // Only the marks are cleared. The buffers keep their contents, so output values can still be
    // read, and a repeated call sends the same values.
    for (size_t i = 0; i < paramData.entries(); ++i)
        paramAt(i)->hasValue = 0;
    JXDBStoredProcImp::reset();
}

// The addresses were stored by addParamValue and are not cleared by this class's reset(), so the
// caller's variables must still exist when this runs.
JXDBStatus JXDBOracleStoredProcImp::fetchReturnParams()
{
    // Buffers of a call that failed hold no returned values.
    if (prepared && hasParamInfo && isValid())
        for (size_t i = 0; i < paramData.entries(); ++i)
            if (paramAt(i)->appAddress)
                paramAt(i)->convertToApp(*this);
    return *this;
}

JXDBValue JXDBOracleStoredProcImp::returnValue()
{
    // After a failure the result is a null of the function's return type, whatever the buffer
    // holds. For a procedure returnValue_ is left as it was.
    if (returnData)
        returnValue_ = isValid() ? JXDBValue(JXDBOracleValue(returnData->valueType, returnData->data(),
                                                             returnData->returnLength, returnData->indicator))
                                 : JXDBValue(returnData->valueType);
    // Asking for the return value also delivers the output parameters.
    fetchReturnParams();
    return returnValue_;
}

int JXDBOracleStoredProcImp::isNull(int index)
{
    if (!isValid())
        return 0;
    // The index counts from 0. A negative one is caught before the cast, which would turn it into
    // a huge position.
    JXDBOracleData* buffer = index >= 0 ? paramAt(static_cast<size_t>(index)) : nullptr;
    if (!buffer) {
        setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, "JXDBStoredProc", name()), 0, 0);
        return 0;
    }
    // Oracle sets the indicator to -1 for NULL; a positive one means a value cut short, which is
    // not null.
    return buffer->indicator == -1 ? 1 : 0;
}

void JXDBOracleStoredProcImp::print(const JXDBConnection&)
{
    if (!isValid() || !cursors)
        return;
    const unsigned MaxItems = 16;
    const sb4 NameBytes = 240;
    struct Item {
        sb1 name[240];
        sb4 nameLength;
        sb4 size;
        sb2 type;
    };
    for (unsigned c = 0; c < cursors->count(); ++c) {
        cda_def* area = cursors->area(c);
        Item items[MaxItems];
        unsigned described = 0;
        // Only the first 16 columns of a cursor are listed, fewer if its schema is shorter.
        const unsigned limit = std::min(MaxItems, cursors->schema(c).entries());
        for (unsigned position = 1; position <= limit; ++position) {
            // The slot follows the count of successes, not the position. If column 2 of 3 fails,
            // columns 1 and 3 fill slots 0 and 1.
            Item& item = items[described];
            item.nameLength = NameBytes;
            item.size = 0;
            item.type = 0;
            if (odescr(area, static_cast<sword>(position), &item.size, &item.type, item.name, &item.nameLength,
                       nullptr, nullptr, nullptr, nullptr) != 0) {
                // A position past the select list ends the listing; another error costs only that
                // column.
                if (area->rc == OCI7_NOT_IN_SELECT_LIST)
                    break;
                std::printf("ERROR\n");
                continue;
            }
            // The name has no terminating null, so it is printed by length, which must stay within
            // 0 to 240.
            item.nameLength = std::max<sb4>(0, std::min(item.nameLength, NameBytes));
            ++described;
        }
        std::printf("Describe select-list returns:\n\n");
        std::printf("----------------------------------------\n");
        std::printf("Item\t\tMaxSize\t\tType\n");
        std::printf("----------------------------------------\n");
        for (unsigned i = 0; i < described; ++i)
            std::printf("%.*s\t\t%d\t\t%d\n", static_cast<int>(items[i].nameLength),
                        reinterpret_cast<const char*>(items[i].name), static_cast<int>(items[i].size),
                        static_cast<int>(items[i].type));
    }
}
