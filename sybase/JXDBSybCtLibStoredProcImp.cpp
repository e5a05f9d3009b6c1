/*
 * Finds a stored procedure in the Sybase catalog, calls it as a remote procedure and reads back
 * its output parameters and return status. Look-ups try the given owner, then dbo and, for
 * parameters, the system procedure database, and keep what they find. execute sends the arguments
 * and notes the connection and statement number; fetchReturnParams later resumes the walk of the
 * results on that connection. Result sets have to be read before that, since the walk discards the
 * rest. Arguments match paramSchema_ by position, while returned values are matched to them by
 * name.
 */
#include "JXDBSybCtLibStoredProcImp.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "JXDBBlob.h"
#include "JXDBDateTime.h"
#include "JXDBExpr.h"
#include "JXDBParamValue.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
#include "JXDBSqlName.h"
#include "JXDBTable.h"
#include "JXDecimalPortable.h"
#include "JXMessage.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibData.h"
#include "JXDBSybCtLibDataSink.h"
#include "JXDBSybCtLibFullName.h"
#include "JXDBSybCtLibResultImp.h"
#include "JXDBSybCtLibSqlText.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "JXDBSybCtLibValue.h"

namespace {

using Key = JXDBPhraseBook;

// The state of a look-up that has found nothing (or has not looked yet), and of one that has.
const int NotFoundState = 2;
const int FoundState = 0;

// Decimal arguments for a parameter the catalog gives no usable precision: the largest precision,
// with the scale the value's own text has; money and smallmoney have theirs.
const int LargestPrecision = 38;
const int MoneyPrecision = 19;
const int SmallMoneyPrecision = 10;
const int MoneyScale = 4;

const char* const DiscardedResults = "results discarded by a later statement on the connection";

JXDBSybCtLibSystemHandle* handleOf(const JXDBConnection& connection)
{
    return dynamic_cast<JXDBSybCtLibSystemHandle*>(connection.systemHandle());
}

// The error of `from` in `into`, which keeps its handler and tracer.
void recordError(JXDBStatus& into, const JXDBStatus& from)
{
    into.changeError(from.errorCode(), from.flag(), from.message(), from.vendorMessage1(), from.vendorMessage2(),
                     from.vendorError1(), from.vendorError2());
}

// Takes what `from` recorded into `into`, which keeps a failure it holds; the error handler has
// run for it already, with `from`.
void takeOutcome(JXDBStatus& into, const JXDBStatus& from)
{
    if (!into.isValid())
        return;
    // A message without a failure is recorded as Ok, so `into` stays valid and still carries the
    // text.
    if (!from.isValid())
        recordError(into, from);
    else if (!from.message().isEmpty())
        into.setError(JXDBStatus::Ok, 0, from.message(), from.vendorMessage1(), from.vendorMessage2(),
                      from.vendorError1(), from.vendorError2());
}

// Parameters whose declared length a value is held to, as the server holds it; for every other
// parameter a text or binary argument goes whole (the server converts it, or takes a long text).
bool keepsDeclaredLength(int nativeType)
{
    // A string of 25 characters for a varchar(10) parameter is held to 10, while for a text or int
    // parameter all 25 go out.
    switch (nativeType) {
    case CS_CHAR_TYPE:
    case CS_VARCHAR_TYPE:
    case CS_BINARY_TYPE:
    case CS_VARBINARY_TYPE:
        return true;
    default:
        return false;
    }
}

// The catalog tables of one look-up: those of the database the name gives (or the current one),
// and the owner it looks for.
class ProcedureCatalog {
public:
    ProcedureCatalog(const JXDBDatabase& database, const JXDBSybCtLibFullName& name, const JXCString& owner)
        : database_(database), owner_(owner)
    {
        if (!name.dbName().isEmpty()) {
            prefix_ = name.dbName();
            prefix_.append(".");
        }
    }

    // "[db.]dbo.<table>".
    JXDBTable table(const char* table) const
    {
        // With a database db in the name, "sysobjects" becomes "db.dbo.sysobjects"; without one it
        // becomes "dbo.sysobjects", which means the connection's current database.
        JXCString qualified(prefix_);
        qualified.append("dbo.");
        qualified.append(table);
        return database_.table(qualified);
    }

    // The owner term: sysusers "name" is the owner; with no owner, the user whose login is the
    // current user.
    JXDBCriterion ownerTerm(const JXDBTable& users) const
    {
        if (!owner_.isEmpty())
            return users["name"] == JXDBExpr(owner_);
        // Logins belong to the server and are kept in master, so prefix_ plays no part here; suid
        // ties the login to its user in the database searched.
        JXDBTable logins = database_.table("master.dbo.syslogins");
        return (logins["suid"] == users["suid"]) && (logins["name"] == jxdbCurrentUser());
    }

private:
    JXDBDatabase database_;
    JXCString owner_;
    JXCString prefix_;
};

// The connection switched to the system procedure database while this stands (when asked for),
// and back after it when the switch succeeded. The messages of the switches go to `status`.
class SystemProceduresSwitch {
public:
    SystemProceduresSwitch(const JXDBConnection& connection, JXDBStatus* status, bool wanted)
        : connection_(connection), status_(status), switched_(false)
    {
        // switched_ stays false when no switch was wanted or the switch failed, so the destructor
        // undoes only a change that took place.
        if (wanted)
            switched_ = change(1);
    }
    ~SystemProceduresSwitch()
    {
        if (!switched_)
            return;
        // This may run while another exception unwinds, and an exception leaving a destructor
        // would end the program.
        try {
            change(0);
        } catch (const std::bad_alloc&) {
            // Out of memory on the way back: the connection stays where it is, and the failure
            // that unwinds (if any) is the one reported.
        }
    }
    // A copy would switch the connection back a second time.
    SystemProceduresSwitch(const SystemProceduresSwitch&) = delete;
    SystemProceduresSwitch& operator=(const SystemProceduresSwitch&) = delete;

private:
    bool change(int which)
    {
        JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection_));
        if (!handle)
            return false;
        JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), status_);
        // 1 selects the system procedure database and 0 the way back; an answer of 1 means the
        // change succeeded.
        return handle->changeDb(which) == 1;
    }

    JXDBConnection connection_;
    // Not owned: it must outlive this object, since the destructor reports to it too.
    JXDBStatus* status_;
    bool switched_;
};

// The owner a look-up searches under `mode` (DboInSystemProcs: dbo too).
JXCString ownerFor(const JXDBSybCtLibFullName& name, JXDBSybCtLibStoredProcImp::UseDboName mode)
{
    if (mode == JXDBSybCtLibStoredProcImp::DboOwner || mode == JXDBSybCtLibStoredProcImp::DboInSystemProcs)
        return "dbo";
    // GivenOwnerThenDbo starts with this owner as well; its second try is a new call with
    // DboOwner.
    return name.ownerName();
}

// Digits after the point of a decimal's text.
int fractionDigits(const JXCString& text)
{
    size_t point = text.first('.');
    if (point == JXCString::npos)
        return 0;
    // "12.50" gives 2 and "12." gives 0; counting stops at the first character that is not a
    // digit.
    int digits = 0;
    for (size_t i = point + 1; i < text.length() && text.data()[i] >= '0' && text.data()[i] <= '9'; ++i)
        ++digits;
    return digits;
}

// The precision and scale a decimal argument is converted with for `column`.
void decimalFormat(const JXDBColumn& column, const JXCString& text, int& precision, int& scale)
{
    // The catalog's numbers count only when they fit together. A numeric(10,2) parameter keeps 10
    // and 2; precision and scale of -1, as do_params leaves them when it has none, fall through,
    // and "12.345" then gets 38 and 3.
    if (column.precision() >= 1 && column.precision() <= LargestPrecision && column.scale() >= 0 &&
        column.scale() <= column.precision()) {
        precision = column.precision();
        scale = column.scale();
    } else if (column.nativeType() == CS_MONEY_TYPE || column.nativeType() == CS_MONEY4_TYPE) {
        precision = column.nativeType() == CS_MONEY_TYPE ? MoneyPrecision : SmallMoneyPrecision;
        scale = MoneyScale;
    } else {
        precision = LargestPrecision;
        scale = fractionDigits(text);
        // A decimal cannot have more digits after the point than it has in all.
        if (scale > precision)
            scale = precision;
    }
}

}  // namespace

JXDBSybCtLibStoredProcImp::JXDBSybCtLibStoredProcImp(const JXDBDatabase& database, const JXCString& name,
                                                     const JXDBStatus& status, const JXDBConnection& connection)
    : JXDBStoredProcImp(database, name, status),
      existsState_(NotFoundState),
      connection_(),
      returnSink_(nullptr),
      paramSink_(nullptr),
      statement_(0),
      resultsRead_(false)
{
    paramsKnown_ = 0;
    JXDBStatus checked = nameCheck();
    if (!checked.isValid()) {
        setError(checked.errorCode(), 0, checked.message(), 0, 0);
        return;
    }
    // Looked up at once so that arguments can be matched to parameters; if nothing is found,
    // paramsKnown_ stays 0 and execute tries again.
    paramSchema_ = params(connection, 0);
}

JXDBSybCtLibStoredProcImp::~JXDBSybCtLibStoredProcImp()
{
    // Both sinks are owned here, and either is null when no call has needed it.
    delete paramSink_;
    delete returnSink_;
}

JXDBStatus JXDBSybCtLibStoredProcImp::nameCheck() const
{
    return jxdbCheckSqlName(name(), JXDBProcedureName);
}

JXDBStatus JXDBSybCtLibStoredProcImp::freshStatus() const
{
    // Starts valid, so an earlier failure of this object does not mix with the new operation,
    // while messages still reach the same handler and tracer.
    JXDBStatus fresh;
    fresh.setErrorHandler(errorHandler());
    fresh.setTracer(tracerHandle());
    return fresh;
}

// ---- Catalog look-ups -------------------------------------------------------------------------

int JXDBSybCtLibStoredProcImp::exists(const JXDBConnection& connection, int force)
{
    // do_exists returns a find without storing it, so the state is kept here.
    existsState_ = do_exists(connection, force, GivenOwnerThenDbo);
    return existsState_ == FoundState ? 1 : 0;
}

int JXDBSybCtLibStoredProcImp::do_exists(const JXDBConnection& connection, int force, UseDboName mode)
{
    // Only a find is remembered: after NotFoundState each call asks the catalog again, so a
    // procedure created since can be found.
    if (existsState_ != NotFoundState && !force)
        return existsState_;
    existsState_ = NotFoundState;
    if (!nameCheck().isValid())
        return existsState_;
    bool found = false;
    {
        JXDBSybCtLibFullName full(name());
        // Declared before the reader and so destroyed after it: the connection changes back only
        // once the query is finished.
        SystemProceduresSwitch inSystemProcs(connection, this, mode == DboInSystemProcs);
        ProcedureCatalog catalog(database(), full, ownerFor(full, mode));
        JXDBTable objects = catalog.table("sysobjects");
        JXDBTable users = catalog.table("sysusers");
        JXDBSelector selector = database().selector();
        selector << objects["id"];
        // Type P is a stored procedure. Joining sysusers by uid lets the owner term apply to the
        // object found.
        selector.where((users["uid"] == objects["uid"]) && (objects["name"] == JXDBExpr(full.objectName())) &&
                       (objects["type"] == JXDBExpr("P")) && catalog.ownerTerm(users));
        // Any reader that yields no row, for whatever reason, has found nothing.
        JXDBReader reader = selector.reader(connection);
        found = reader();
    }
    if (found)
        return FoundState;
    // The second call has mode DboOwner and cannot come back here, so there is one retry at most.
    if (mode == GivenOwnerThenDbo)
        return do_exists(connection, force, DboOwner);
    return existsState_;
}

JXDBSchema JXDBSybCtLibStoredProcImp::params(const JXDBConnection& connection, int force)
{
    // do_params gets the mode under which the procedure was found, so that both queries read the
    // same catalog and owner. A copy under the given owner thus wins over one of dbo, and that
    // over a system procedure.
    if (do_exists(connection, force, GivenOwner) == FoundState)
        return do_params(connection, force, GivenOwner);
    if (do_exists(connection, force, DboOwner) == FoundState)
        return do_params(connection, force, DboOwner);
    if (do_exists(connection, force, DboInSystemProcs) == FoundState)
        return do_params(connection, force, DboInSystemProcs);
    // Not found anywhere: the schema is returned as it stands.
    return paramSchema_;
}

JXDBSchema JXDBSybCtLibStoredProcImp::do_params(const JXDBConnection& connection, int force, UseDboName mode)
{
    if (force) {
        paramsKnown_ = 0;
        paramSchema_ = JXDBSchema();
    }
    if (paramsKnown_ || !nameCheck().isValid())
        return paramSchema_;
    const bool tds50 = jxdbServerTypeOf(connection) == JXDBSybCtLibSystemHandle::Tds50Server;
    {
        JXDBSybCtLibFullName full(name());
        SystemProceduresSwitch inSystemProcs(connection, this, mode == DboInSystemProcs);
        ProcedureCatalog catalog(database(), full, ownerFor(full, mode));
        JXDBTable columns = catalog.table("syscolumns");
        JXDBTable types = catalog.table("systypes");
        JXDBTable objects = catalog.table("sysobjects");
        JXDBTable users = catalog.table("sysusers");
        JXDBSelector selector = database().selector();
        selector << columns["name"] << types["type"] << columns["length"];
        // The extraction below has to use the same test, because >> takes the values in the order
        // in which they were selected.
        if (tds50)
            selector << columns["prec"] << columns["scale"];
        // The catalog keeps a procedure's parameters in syscolumns under the procedure's id. The
        // outer join keeps a parameter whose usertype has no row in systypes; an inner join would
        // lose it and shift the positions of those after it.
        selector.where((columns["id"] == objects["id"]) && (users["uid"] == objects["uid"]) &&
                       (objects["name"] == JXDBExpr(full.objectName())) && (objects["type"] == JXDBExpr("P")) &&
                       columns["usertype"].leftOuterJoin(types["usertype"]) && catalog.ownerTerm(users));
        // colid follows the declaration, and everything later relies on that order: slot i of
        // paramValues_ is parameter i.
        selector.orderBy(columns["colid"]);

        JXDBReader reader = selector.reader(connection);
        // EndOfFetch on a new reader is no failure. A procedure without parameters takes the other
        // branch, reads no row and ends up known, with an empty schema.
        if (!reader.isValid() && reader.status().errorCode() != EndOfFetch) {
            recordError(*this, reader.status());
        } else {
            // Read whole into a schema of its own, so that a look-up cut short adds nothing.
            JXDBSchema found;
            while (reader()) {
                existsState_ = FoundState;
                JXCString parameter;
                int catalogType = 0;
                unsigned length = 0;
                // -1 marks a precision or scale the server was not asked for; decimalFormat then
                // chooses its own.
                int precision = -1;
                int scale = -1;
                reader >> parameter >> catalogType >> length;
                if (tds50)
                    reader >> precision >> scale;
                // The Client-Library type is stored beside the value type because
                // keepsDeclaredLength and decimalFormat decide by it.
                const int nativeType = JXDBSybCtLibValue::toCtLibType(catalogType);
                found.appendColumn(parameter, JXDBSybCtLibValue::toValueType(nativeType), length, nativeType,
                                   precision, scale, 1, JXDBColumn::NoParamType);
            }
            // Any other ending means the rows broke off, so paramsKnown_ stays 0 and a later call
            // asks again.
            if (reader.status().errorCode() == EndOfFetch) {
                paramSchema_ = found;
                paramsKnown_ = 1;
            } else {
                recordError(*this, reader.status());
            }
        }
    }
    // One slot for each parameter, so that arguments and schema can be walked with the same index.
    paramValues_.resize(paramSchema_.entries());
    return paramSchema_;
}

JXCString JXDBSybCtLibStoredProcImp::text(const JXDBConnection& connection, int force)
{
    return do_text(connection, force, GivenOwnerThenDbo);
}

JXCString JXDBSybCtLibStoredProcImp::do_text(const JXDBConnection& connection, int force, UseDboName mode)
{
    if (force)
        procText_.clear();
    // An empty text is not remembered, so a look-up that found nothing is repeated on the next
    // call.
    if (!procText_.isEmpty())
        return procText_;
    JXDBStatus checked = nameCheck();
    if (!checked.isValid()) {
        setError(checked.errorCode(), 0, checked.message(), 0, 0);
        return JXCString();
    }
    JXDBSybCtLibFullName full(name());
    // Procedures of one name can form a numbered group: a revision of "2" picks the text of the
    // second, and a name without a revision means number 1.
    const int group = full.revision().isEmpty() ? 1 : std::atoi(full.revision().data());
    // The text is looked for in the database the name gives only.
    ProcedureCatalog catalog(database(), full, mode == DboOwner ? JXCString("dbo") : full.ownerName());
    JXDBTable comments = catalog.table("syscomments");
    JXDBTable objects = catalog.table("sysobjects");
    JXDBTable users = catalog.table("sysusers");
    JXDBSelector selector = database().selector();
    selector << comments["text"];
    selector.where((comments["id"] == objects["id"]) && (comments["number"] == JXDBExpr(group)) &&
                   (users["uid"] == objects["uid"]) && (objects["name"] == JXDBExpr(full.objectName())) &&
                   (objects["type"] == JXDBExpr("P")) && catalog.ownerTerm(users));
    // A long text is spread over several rows with colid as their order. The chunks are joined
    // with nothing between them, as a break can fall inside a word.
    selector.orderBy(comments["colid"]);

    JXCString text;
    {
        // Gone before the retry below, which sends a query of its own on the same connection.
        JXDBReader reader = selector.reader(connection);
        if (!reader.isValid() && reader.status().errorCode() != EndOfFetch) {
            recordError(*this, reader.status());
        } else {
            while (reader()) {
                JXCString chunk;
                reader >> chunk;
                text.append(chunk);
            }
            // Part of a text is no text.
            if (reader.status().errorCode() != EndOfFetch) {
                recordError(*this, reader.status());
                text.clear();
            }
        }
    }
    if (text.isEmpty()) {
        // The retry runs with DboOwner, so when dbo has no text either it ends in NotFound instead
        // of a third try.
        if (mode == GivenOwnerThenDbo)
            return do_text(connection, force, DboOwner);
        setError(NotFound, 0, JXMessage(JXDB_NOTFOUND, name()), 0, 0);
        return JXCString();
    }
    procText_ = text;
    return procText_;
}

JXDBStatus JXDBSybCtLibStoredProcImp::drop(const JXDBConnection& connection)
{
    // From here to the end a failure is only returned; this object's own status is left alone.
    if (!connection.isValid())
        return connection.status();
    if (name().isEmpty())
        return jxdbMissingPiece("Drop Procedure", "procedure name");
    JXDBDatabase db = database();
    if (!db.isValid())
        return db.status();
    JXDBStatus checked = nameCheck();
    if (!checked.isValid())
        return checked;
    const JXDBPhraseBook& book = db.phraseBook();
    JXCString sql;
    jxdbAppendPhrases(sql, book, {Key::Drop, Key::Space, Key::Procedure, Key::Space});
    // The name becomes part of the statement's text here, which is why nameCheck has to come
    // first.
    sql.append(name());
    JXDBStatus dropped = db.executeSql(sql, connection).status();
    if (dropped.isValid()) {
        // What the catalog said of the procedure no longer holds.
        existsState_ = NotFoundState;
        // With this 0 the next execute looks the parameters up again, in case the procedure has
        // been created anew.
        paramsKnown_ = 0;
        paramSchema_ = JXDBSchema();
        paramValues_.resize(0);
        procText_.clear();
    }
    return dropped;
}

// ---- Execution --------------------------------------------------------------------------------

JXDBResultImp* JXDBSybCtLibStoredProcImp::execute(const JXDBConnection& connection)
{
    // The call's outcome is its own: what an earlier look-up left in this object's status does
    // not stand in its way.
    std::unique_ptr<JXDBSybCtLibResultImp> result(new JXDBSybCtLibResultImp(connection, freshStatus()));
    JXDBStatus checked = nameCheck();
    if (!checked.isValid()) {
        result->changeError(checked.errorCode(), 0, checked.message(), 0, 0);
        return result.release();
    }
    {
        // A connection that cannot carry the call is reported before any look-up, which may run on
        // another one, the database's own.
        JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection));
        if (!handle || jxdbConnectionDead(handle->csconn())) {
            result->changeError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
            return result.release();
        }
    }
    // Has to come before newStatement: the look-up sends queries, and on the same connection they
    // would otherwise take the place of this call as the latest statement.
    if (!paramsKnown_)
        paramSchema_ = params(database().connection(), 0);

    // Taken again because no use was held during the look-up, and another thread may have closed
    // the connection meanwhile.
    JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection));
    if (!handle) {
        result->changeError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return result.release();
    }
    // A new execution reads its own returned values and status.
    returnValueFetched_ = 0;
    returnValue_ = JXDBValue();
    // Lets fetchReturnParams walk again; while it is true, that method repeats the outcome of the
    // execution before.
    resultsRead_ = false;
    fetchStatus_ = JXDBStatus();
    delete returnSink_;
    returnSink_ = nullptr;
    int sent = 0;
    {
        JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), result.get());
        // From here on, results and readers of an earlier statement on this connection find a
        // different number and stop with InvalidUsage.
        statement_ = handle->newStatement();
        result->setStatement(statement_);
        sent = do_execute(connection, handle->cscommand(), *result);
    }
    reset();
    // The returned values can be read only where the call was sent, so fetchReturnParams uses this
    // connection.
    connection_ = connection;
    // A copy, since the result goes to the caller, who may delete it before the returned values
    // are read.
    sendStatus_ = *result;
    if (!sent) {
        // Nothing went out: there are no results to read.
        resultsRead_ = true;
        // fetchReturnParams then answers with the reason the call was not sent and leaves the
        // connection alone.
        fetchStatus_ = sendStatus_;
    }
    return result.release();
}

int JXDBSybCtLibStoredProcImp::do_execute(const JXDBConnection& connection, CS_COMMAND* command,
                                          JXDBStatus& result)
{
    jxdbStartCommand(command);
    // As a remote procedure call the arguments travel as typed values beside the name, not as text
    // in a statement. The ct_param calls below add to this command until jxdbSend.
    ct_command(command, CS_RPC_CMD, const_cast<CS_CHAR*>(name().data()), CS_NULLTERM, CS_NO_RECOMPILE);

    // Each argument goes with its own type; a text or binary one for a parameter that is neither
    // goes whole.
    JXDBSchema sent = paramSchema_.clone();
    // The argument types go into the clone, so paramSchema_ keeps the catalog's types for the next
    // execution.
    for (unsigned i = 0; i < sent.entries(); ++i) {
        const JXDBParamValue* slot = paramValues_.at(i);
        // A value without a type leaves the catalog's type in place, and copyValueToPrimitive
        // sends it as null.
        if (!slot || !slot->isSet() || slot->value().type() == JXDBValue::NoType)
            continue;
        const JXDBValue& value = slot->value();
        if ((value.type() == JXDBValue::String || value.type() == JXDBValue::Blob) &&
            !keepsDeclaredLength(sent[i].nativeType()) && !value.isNull()) {
            unsigned length = value.type() == JXDBValue::String ? static_cast<unsigned>(value.asString().length())
                                                                : value.asBlob().length();
            // A string of 25 characters for an int parameter needs room for 25 bytes; the 4 bytes
            // of the declared type would cut it.
            sent[i].setStorageLength(length);
        }
        sent.setType(i, value.type());
    }
    delete paramSink_;
    // Null before the new sink is made: if that throws, the destructor must not delete the old one
    // again.
    paramSink_ = nullptr;
    paramSink_ = new JXDBSybCtLibDataSink(JXDBSybCtLibDataSink::ProcReturnOp, connection, command, sent);

    for (unsigned i = 0; i < paramSink_->entries(); ++i) {
        JXDBParamValue* slot = paramValues_.at(i);
        if (!slot)
            break;
        JXDBSybCtLibData* data = paramSink_->data(i);
        const JXDBColumn& column = data->column();
        // 1 means a value was copied and 0 that null goes out; only a negative answer, a failed
        // conversion, stops the call.
        if (copyValueToPrimitive(connection, data, slot) < 0) {
            // Nothing of the call goes out; CS-Library's reason stays beside the library's words.
            ct_cancel(nullptr, command, CS_CANCEL_ALL);
            const std::string what = "argument of parameter " + std::string(column.name().data());
            result.changeError(TypeConversion, 0, JXMessage(JXDB_TYPECONVERSION, what.c_str(), "the call was not sent"),
                               result.vendorMessage1(), result.vendorMessage2(), result.vendorError1(),
                               result.vendorError2());
            return 0;
        }
        const bool returned = slot->pType() == JXDBColumn::Out || slot->pType() == JXDBColumn::InOut;
        CS_DATAFMT format = {};
        // The format is zeroed, so a name held to CS_MAX_NAME - 1 bytes still ends in a null byte.
        size_t nameLength = column.name().length() < CS_MAX_NAME - 1 ? column.name().length() : CS_MAX_NAME - 1;
        std::memcpy(format.name, column.name().data(), nameLength);
        format.namelen = static_cast<CS_INT>(nameLength);
        format.datatype = JXDBSybCtLibValue::toSybBindType(column.type());
        // Blobs go as binary, although image is the type they are bound with elsewhere.
        if (format.datatype == CS_IMAGE_TYPE)
            format.datatype = CS_BINARY_TYPE;
        format.format = CS_FMT_UNUSED;
        // A returned value may be as long as the parameter allows, whatever was sent.
        format.maxlength = returned ? data->elementLength() : data->lengths()[0];
        format.status = returned ? CS_RETURN : CS_INPUTVALUE;
        format.locale = nullptr;
        // These must be the numbers copyValueToPrimitive converted with, or the format would not
        // describe the buffer. A null has no text to take a scale from, so without usable catalog
        // numbers a parameter that is not money gets 38 and 0.
        if (format.datatype == CS_DECIMAL_TYPE) {
            int precision = 0;
            int scale = 0;
            decimalFormat(column, slot->value().isNull() ? JXCString() : slot->value().asDecimal().asString(),
                          precision, scale);
            format.precision = precision;
            format.scale = scale;
        }
        // The returned value is written to this address only in fetchReturnParams, so the
        // application's variable has to live until then.
        if (returned && slot->isSet() && slot->pAddr())
            paramSink_->bindApp(static_cast<int>(i), slot->value().type(), slot->pAddr());
        // An indicator of -1 makes Client-Library send null, whatever the buffer holds.
        ct_param(command, &format, data->buffer(), data->lengths()[0], data->indicators()[0]);
    }
    // The 1 returned after this says only that the call got as far as being sent; an error
    // reported meanwhile is in `result`.
    jxdbSend(command);
    return 1;
}

int JXDBSybCtLibStoredProcImp::copyValueToPrimitive(const JXDBConnection& connection, JXDBSybCtLibData* data,
                                                    JXDBParamValue* slot)
{
    if (!slot || !data)
        return 0;
    // What was sent stays in row 0, so that isNull answers for arguments too.
    CS_INT& length = data->lengths()[0];
    CS_SMALLINT& indicator = data->indicators()[0];
    length = 0;
    // Row 0 starts as null and becomes a value only at the very end, so a null argument, a type
    // without a case and a failed conversion all leave it null.
    indicator = -1;
    const JXDBValue& value = slot->value();
    if (value.type() == JXDBValue::NoType || value.isNull())
        return 0;
    void* buffer = data->buffer();
    CS_CONTEXT* context = nullptr;
    if (JXDBSybCtLibSystemHandle* handle = handleOf(connection))
        context = handle->cscontext();
    const JXDBColumn& column = data->column();
    // do_execute gave the column the type of its argument, so the cases follow what the
    // application passed rather than what the procedure declares.
    switch (column.type()) {
    case JXDBValue::Char:
        *static_cast<char*>(buffer) = value.asChar();
        length = 1;
        break;
    case JXDBValue::UnsignedChar:
        *static_cast<unsigned char*>(buffer) = value.asUnsignedChar();
        length = 1;
        break;
    // A tiny shares the 16-bit form, so its length is 2 as well.
    case JXDBValue::Tiny:
    case JXDBValue::Short:
        *static_cast<int16_t*>(buffer) = value.asShort();
        length = sizeof(int16_t);
        break;
    case JXDBValue::UnsignedTiny:
    case JXDBValue::UnsignedShort:
        *static_cast<uint16_t*>(buffer) = value.asUnsignedShort();
        length = sizeof(uint16_t);
        break;
    case JXDBValue::Int:
        *static_cast<int32_t*>(buffer) = value.asInt();
        length = sizeof(int32_t);
        break;
    case JXDBValue::UnsignedInt:
        *static_cast<uint32_t*>(buffer) = value.asUnsignedInt();
        length = sizeof(uint32_t);
        break;
    // Four bytes, the size of Client-Library's integer, also on platforms where long has eight.
    case JXDBValue::Long:
        *static_cast<int32_t*>(buffer) = value.asLong();
        length = sizeof(int32_t);
        break;
    case JXDBValue::UnsignedLong:
        *static_cast<uint32_t*>(buffer) = value.asUnsignedLong();
        length = sizeof(uint32_t);
        break;
    case JXDBValue::Float:
        *static_cast<float*>(buffer) = value.asFloat();
        length = sizeof(float);
        break;
    case JXDBValue::Double:
        *static_cast<double*>(buffer) = value.asDouble();
        length = sizeof(double);
        break;
    case JXDBValue::Decimal: {
        // The whole text, with the precision and scale the parameter takes.
        JXCString text = value.asDecimal().asString();
        int precision = 0;
        int scale = 0;
        // The same choice as do_execute makes for the format: "12.345" without catalog numbers is
        // converted with 38 and 3.
        decimalFormat(column, text, precision, scale);
        if (!JXDBSybCtLibValue::jxdbCtConvert(context, const_cast<char*>(text.data()), CS_CHAR_TYPE,
                                               static_cast<long>(text.length()), CS_DECIMAL_TYPE, buffer,
                                               sizeof(CS_DECIMAL), precision, scale))
            return -1;
        // The whole structure counts, however few digits the value has.
        length = sizeof(CS_DECIMAL);
        break;
    }
    case JXDBValue::Date:
    case JXDBValue::DateTime: {
        // CS_DATETIME carries no time zone, so the value is written out as local time.
        JXCString text = value.asDateTime().asString("m/d/Y H:M:S:u", JXZone::local(), JXLocale::global());
        if (!JXDBSybCtLibValue::jxdbCtConvert(context, const_cast<char*>(text.data()), CS_CHAR_TYPE,
                                               static_cast<long>(text.length()), CS_DATETIME_TYPE, buffer,
                                               sizeof(CS_DATETIME), CS_SRC_VALUE, CS_SRC_VALUE))
            return -1;
        length = sizeof(CS_DATETIME);
        break;
    }
    case JXDBValue::String: {
        JXCString text = value.asString();
        // Thirty characters for a varchar(20) parameter copy 20. No terminator is added, because
        // the length says where the text ends.
        size_t copied = text.length() < static_cast<size_t>(data->elementLength()) ? text.length()
                                                                                   : data->elementLength();
        std::memcpy(buffer, text.data(), copied);
        length = static_cast<CS_INT>(copied);
        break;
    }
    case JXDBValue::Blob: {
        JXDBBlob blob = value.asBlob();
        size_t copied = blob.length() < static_cast<unsigned>(data->elementLength()) ? blob.length()
                                                                                     : data->elementLength();
        // An empty blob may have no data pointer, and memcpy must not be given a null one even for
        // no bytes.
        if (copied > 0)
            std::memcpy(buffer, blob.data(), copied);
        length = static_cast<CS_INT>(copied);
        break;
    }
    default:
        return 0;
    }
    indicator = 0;
    return 1;
}

JXDBStatus JXDBSybCtLibStoredProcImp::fetchReturnParams()
{
    // The results come from the server only once; later calls get the outcome kept from the first.
    if (resultsRead_)
        return fetchStatus_;
    if (!connection_.isValid())
        return connection_.status();
    JXDBStatus walk = freshStatus();
    {
        JXDBSybCtLibSystemHandle::InUse handle(handleOf(connection_));
        if (!handle || jxdbConnectionDead(handle->csconn())) {
            walk.changeError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
            recordError(*this, walk);
            connection_ = JXDBConnection();
            return walk;
        }
        // The returned values went with the other results when the later statement was sent, so
        // nothing is read from the command. The failure is kept like any other outcome.
        if (handle->statement() != statement_) {
            walk.changeError(InvalidUsage, 0, JXMessage(JXDB_INVALIDUSAGE, DiscardedResults), 0, 0);
        } else {
            JXDBSybCtLibCallWrapper wrapper(handle->cscontext(), handle->csconn(), &walk);
            do_ctresults(handle->cscommand(), walk);
        }
    }
    // The handler has run for these already, with the walk's own status.
    takeOutcome(*this, walk);
    resultsRead_ = true;
    // What went wrong while the call was sent is the call's outcome too.
    fetchStatus_ = sendStatus_.isValid() ? walk : sendStatus_;
    return fetchStatus_;
}

int JXDBSybCtLibStoredProcImp::do_ctresults(CS_COMMAND* command, JXDBStatus& walk)
{
    // No pending type: the walk of the results has reached their end already.
    const CS_INT nothingPending = 0;
    CS_INT type = jxdbPendingType(command, nothingPending);
    if (type == nothingPending)
        return 1;
    JXDBShiftableRow row;
    // The pending type is handled before the first ct_results call. If the result walk stopped at
    // CS_PARAM_RESULT, asking for the next result first would pass the parameters by.
    for (;;) {
        switch (type) {
        case jxdbResultSetHandedOut:
        case CS_ROW_RESULT:
        case CS_CURSOR_RESULT:
        case CS_COMPUTE_RESULT:
            // Rows the application did not read are discarded.
            ct_cancel(nullptr, command, CS_CANCEL_CURRENT);
            break;
        case CS_PARAM_RESULT:
            row.clear();
            if (bindAndFetchReturns(command, returnSink_, &row, walk)) {
                for (unsigned i = 0; i < returnSink_->entries(); ++i) {
                    JXDBValue value;
                    // Taken for each returned column, bound or not, because every extraction moves
                    // on to the next value.
                    row >> value;
                    JXDBSybCtLibData* data = nullptr;
                    // The call matters even when the application bound nothing: paramBound also
                    // copies length and null indicator into paramSink_, where isNull looks.
                    if (paramBound(static_cast<int>(i), data) &&
                        !JXDBSybCtLibValue::convertAndCopyValue(value, data->appType(), data->appAddress())) {
                        const std::string what =
                            "returned value of parameter " + std::string(data->column().name().data());
                        // One value that does not convert is reported, and the loop goes on with
                        // the others.
                        walk.setError(TypeConversion, 0, JXMessage(JXDB_TYPECONVERSION, what.c_str(), "not copied"),
                                      0, 0);
                    }
                }
            }
            break;
        case CS_STATUS_RESULT: {
            // A sink of its own leaves returnSink_ with the columns of the returned parameters.
            JXDBSybCtLibDataSink* statusSink = nullptr;
            row.clear();
            if (bindAndFetchReturns(command, statusSink, &row, walk))
                row >> returnValue_;
            delete statusSink;
            // Set even when no row came, so returnValue does not walk again; the value is then the
            // empty one execute put there.
            returnValueFetched_ = 1;
            break;
        }
        default:
            break;
        }
        CS_RETCODE rc = ct_results(command, &type);
        if (rc == CS_SUCCEED)
            continue;
        // Cleared on success and on failure, so a later walk on this command finds nothing
        // pending.
        jxdbClearPendingType(command);
        if (rc == CS_END_RESULTS)
            return 1;
        ct_cancel(nullptr, command, CS_CANCEL_ALL);
        // The results must not look complete.
        if (walk.isValid())
            walk.changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "ct_results failed"), 0, 0);
        return 0;
    }
}

int JXDBSybCtLibStoredProcImp::bindAndFetchReturns(CS_COMMAND* command, JXDBSybCtLibDataSink*& sink,
                                                   JXDBShiftableRow* row, JXDBStatus& walk)
{
    // The caller's pointer is changed through the reference, and it is null while the new sink is
    // being set up, so nothing is deleted twice.
    delete sink;
    sink = nullptr;
    jxdbSetupDataSink(command, connection_, sink, JXDBSybCtLibDataSink::ProcReturnOp);
    sink->bind();
    // What Client-Library says of the row belongs to the row: a cut value is said in the
    // library's words, with its report beside them.
    JXDBStatus fetched = freshStatus();
    CS_RETCODE rc;
    {
        JXDBSybCtLibSystemHandle* handle = handleOf(connection_);
        JXDBSybCtLibCallWrapper wrapper(handle ? handle->cscontext() : nullptr, handle ? handle->csconn() : nullptr,
                                        &fetched);
        rc = sink->fetchRow(row);
        // The returned values are one row. The fetches after it run to the end of the result,
        // since ct_results cannot go on while rows are pending.
        while (ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr) == CS_SUCCEED) {
        }
    }
    if (rc == CS_ROW_FAIL && sink->cutColumn() >= 0) {
        // A cut value is never handed on.
        const JXDBSybCtLibData* column = sink->data(static_cast<unsigned>(sink->cutColumn()));
        const std::string text = "value of parameter " + std::string(column->column().name().data()) +
                                 " longer than the " + std::to_string(column->valueCapacity()) +
                                 " bytes it is bound for";
        if (walk.isValid())
            walk.changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, text.c_str(), "not read"),
                             fetched.vendorMessage1(), fetched.vendorMessage2(), fetched.vendorError1(),
                             fetched.vendorError2());
        // With 0 the callers leave `row` alone, so neither the application's variables nor the
        // return value is touched.
        return 0;
    }
    takeOutcome(walk, fetched);
    // CS_END_DATA means there was no row, which is no failure, though it still gives 0. The
    // general reason is used only when nothing more exact was taken from `fetched`.
    if (rc != CS_SUCCEED && rc != CS_END_DATA && walk.isValid())
        walk.changeError(VendorLib, 0, JXMessage(JXDB_VENDORLIB, "returned values not read"), 0, 0);
    return rc == CS_SUCCEED ? 1 : 0;
}

int JXDBSybCtLibStoredProcImp::paramBound(int i, JXDBSybCtLibData*& data)
{
    data = nullptr;
    if (!returnSink_ || !paramSink_ || i < 0)
        return 0;
    JXDBSybCtLibData* returned = returnSink_->data(static_cast<unsigned>(i));
    // A negative number means no row was counted as read; row 0 is used then.
    const int row = returnSink_->lastRowRead() < 0 ? 0 : returnSink_->lastRowRead();
    const unsigned n = paramSink_->entries();
    if (!returned || static_cast<unsigned>(i) >= n)
        return 0;
    // The server returns only the output parameters, in declared order, so a returned value cannot
    // stand before its own position. With @a in and @b and @c out, returned value 0 is @b, found
    // at 1, and returned value 1 is @c, found at 2.
    for (unsigned j = static_cast<unsigned>(i); j < n; ++j) {
        JXDBSybCtLibData* candidate = paramSink_->data(j);
        if (candidate->column().name() != returned->column().name())
            continue;
        candidate->indicators()[row] = returned->indicators()[row];
        candidate->lengths()[row] = returned->lengths()[row];
        // Handed back even when the answer is 0 because the application bound no variable.
        data = candidate;
        return candidate->appBound() ? 1 : 0;
    }
    return 0;
}

JXDBValue JXDBSybCtLibStoredProcImp::returnValue()
{
    // Asking for the return status walks the results to their end, so result sets not read by then
    // are lost.
    if (!returnValueFetched_)
        fetchReturnParams();
    return returnValue_;
}

int JXDBSybCtLibStoredProcImp::isNull(int position)
{
    if (position < 0 || static_cast<unsigned>(position) >= paramSchema_.entries()) {
        setError(InvalidPosition, 0, JXMessage(JXDB_INVALIDPOSITION, "JXDBStoredProc", name()), 0, 0);
        return 0;
    }
    // Before the first call there is no sink and the answer is 0. Afterwards it tells of the
    // argument sent, until paramBound puts the returned indicator in its place.
    return paramSink_ ? paramSink_->isNull(position) : 0;
}
