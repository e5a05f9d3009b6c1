/*
 * Logs in and out through the owned system handle and runs transactions as plain language
 * statements. The transaction state is depth_ alone, which stays 0 or 1 because transact does
 * nothing when asked to pass either bound. Commit, rollback and the autocommit switch are built on
 * transact and reopen a level where manual-commit mode needs one. A login's messages land in this
 * object's status, those of a transaction statement in a status local to transact, and isolation
 * levels travel through the database's executeSql.
 */
#include "JXDBSybCtLibConnectionImp.h"

#include "JXDBPhraseBook.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBResultImp.h"
#include "JXDBShiftableRow.h"
#include "JXDBTable.h"
#include "JXMessage.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibCommand.h"
#include "JXDBSybCtLibDatabaseImp.h"
#include "JXDBSybCtLibSystemHandle.h"

JXDBSybCtLibConnectionImp::JXDBSybCtLibConnectionImp(JXDBSybCtLibDatabaseImp* database, JXDBSystemHandle* handle,
                                                     const JXDBStatus& status, int autoCommit)
    : JXDBConnectionImp(database, status, autoCommit),
      handle_(static_cast<JXDBSybCtLibSystemHandle*>(handle)),
      depth_(0)
{
}

JXDBSybCtLibConnectionImp::~JXDBSybCtLibConnectionImp()
{
    if (referenceCount() == 0) {
        // Must come before close, which drops the connection and sets depth_ to 0, leaving no
        // level to commit.
        cleanupTransactions();
        close();
    }
    delete handle_;
}

JXDBSybCtLibDatabaseImp* JXDBSybCtLibConnectionImp::dbaseImp() const
{
    return static_cast<JXDBSybCtLibDatabaseImp*>(database());
}

JXDBSystemHandle* JXDBSybCtLibConnectionImp::systemHandle()
{
    return handle_;
}

JXDBStatus JXDBSybCtLibConnectionImp::open()
{
    depth_ = 0;
    int opened;
    {
        // The connection does not exist yet: its messages reach this status through the context.
        JXDBSybCtLibCallWrapper wrapper(JXDBSybCtLibDatabaseImp::cscontext(), nullptr, this);
        opened = handle_->open(this);
    }
    if (opened) {
        if (!autoCommit_)
            transact(BeginTrans);
        return JXDBStatus(*this);
    }
    // A login can fail without the callbacks recording an error. Only then is ServerError set,
    // keeping whatever message and vendor details did arrive.
    if (isValid())
        changeError(ServerError, 0, message().isEmpty() ? JXMessage(JXDB_SERVERERROR, "Connection failed") : message(),
                    vendorMessage1(), vendorMessage2(), vendorError1(), vendorError2());
    return JXDBStatus(*this);
}

JXDBStatus JXDBSybCtLibConnectionImp::close()
{
    handle_->close();
    depth_ = 0;
    // Copied first, because the next statement overwrites this object's status with NotConnected.
    JXDBStatus before(*this);
    changeError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
    return before;
}

// Sends one transaction statement and returns its outcome in a fresh status, so this object's own
// status is untouched. A call with nothing to do returns that status still valid.
JXDBStatus JXDBSybCtLibConnectionImp::transact(transType kind)
{
    const JXDBPhraseBook& book = dbaseImp()->phraseBook();
    JXDBStatus local;
    local.setTracer(tracerHandle());
    JXCString sql;
    if (kind == BeginTrans) {
        if (depth_ > 0)
            return local;
        sql = book[JXDBPhraseBook::BeginTransaction];
    } else {
        if (depth_ < 1)
            return local;
        sql = book[kind == CommitTrans ? JXDBPhraseBook::CommitTransaction : JXDBPhraseBook::RollbackTransaction];
    }
    if (!handle_->csconn() || !handle_->cscommand()) {
        // With the connection gone the level is gone too. The reset also ends the loop in
        // cleanupTransactions, which runs for as long as depth_ is above 0.
        depth_ = 0;
        local.setError(NotConnected, 0, JXMessage(JXDB_NOTCONNECTED), 0, 0);
        return local;
    }
    // Counted before sending and whatever the server answers: a refused commit still takes depth_
    // from 1 to 0, so cleanupTransactions comes to an end.
    depth_ += kind == BeginTrans ? 1 : -1;
    handle_->newStatement();
    JXDBSybCtLibCallWrapper wrapper(handle_->cscontext(), handle_->csconn(), &local);
    jxdbTraceSql(tracer(), sql);
    jxdbSendAndExecute(handle_->cscommand(), sql);
    return local;
}

// Returns this object's status; the outcomes of the single statements are dropped.
JXDBStatus JXDBSybCtLibConnectionImp::cleanupTransactions()
{
    int commit = autoCommit_;
    while (depth_ > 0)
        transact(commit ? CommitTrans : RollbackTrans);
    return JXDBStatus(*this);
}

JXDBStatus JXDBSybCtLibConnectionImp::beginTransaction(const JXDBConnection&)
{
    return transact(BeginTrans);
}

JXDBStatus JXDBSybCtLibConnectionImp::commitTransaction(const JXDBConnection&)
{
    JXDBStatus result = transact(CommitTrans);
    // In manual-commit mode depth_ goes from 1 to 0 with the commit and back to 1 here. The caller
    // gets the commit's status, not that of this BEGIN.
    if (depth_ < 1 && !autoCommit_)
        transact(BeginTrans);
    return result;
}

JXDBStatus JXDBSybCtLibConnectionImp::rollbackTransaction(const JXDBConnection&)
{
    JXDBStatus result = transact(RollbackTrans);
    if (depth_ < 1 && !autoCommit_)
        transact(BeginTrans);
    return result;
}

int JXDBSybCtLibConnectionImp::inTransaction() const
{
    return depth_ > 0 ? 1 : 0;
}

int JXDBSybCtLibConnectionImp::setAutoCommit(int on, const JXDBConnection&)
{
    int old = autoCommit_;
    // Reads autoCommit_, so the new setting may be stored only afterwards. Going from manual
    // commit to autocommit therefore rolls the open level back.
    cleanupTransactions();
    if (on == 0)
        transact(BeginTrans);
    autoCommit_ = on;
    return old;
}

JXDBStatus JXDBSybCtLibConnectionImp::setIsolation(const JXDBConnection& connection,
                                                   JXDBConnection::IsolationType level)
{
    const JXDBPhraseBook& book = dbaseImp()->phraseBook();
    int number = level == JXDBConnection::IsolationLevel2 ? 2 : level == JXDBConnection::IsolationLevel3 ? 3 : 1;
    JXCString sql(book[JXDBPhraseBook::Set]);
    sql.append(book[JXDBPhraseBook::Space]);
    sql.append("transaction isolation level");
    sql.append(book[JXDBPhraseBook::Space]);
    sql.append(JXDBValue(number).asString(book));
    JXDBResult result(dbaseImp()->executeSql(sql, connection));
    JXDBStatus status = result.status();
    // Every result of the statement is consumed; the walk always ends with an invalid table.
    while (result.table().isValid()) {
    }
    return status;
}

JXDBConnection::IsolationType JXDBSybCtLibConnectionImp::isolation(const JXDBConnection& connection) const
{
    const JXDBPhraseBook& book = dbaseImp()->phraseBook();
    JXCString sql(book[JXDBPhraseBook::Select]);
    sql.append(book[JXDBPhraseBook::Space]);
    sql.append("@@isolation");
    JXDBResult result(dbaseImp()->executeSql(sql, connection));
    JXDBReader reader = result.table().reader(connection);
    // Each test guards the next: a row must have been read, be there and have a column before
    // value(0) is asked for.
    if (!reader() || !reader.currentRow() || reader.currentRow()->entries() < 1)
        return JXDBConnection::UnknownIsolation;
    switch (reader.currentRow()->value(0).asInt()) {
    case 1: return JXDBConnection::IsolationLevel1;
    case 2: return JXDBConnection::IsolationLevel2;
    case 3: return JXDBConnection::IsolationLevel3;
    default: return JXDBConnection::UnknownIsolation;
    }
}
