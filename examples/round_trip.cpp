/*
 * Takes a database through a full round trip: PEOPLE is created and filled, found in the catalog,
 * changed through an update cursor, queried by a stored procedure and read back. The steps share
 * one connection and build on each other, since the cursor and the procedure need the inserted
 * rows. Each step prints what it does, and the first one that returns false ends the run. A
 * catalog, cursor or procedure step that the library reports as not supported counts as passed,
 * while a missing createTable is replaced by plain SQL.
 */
#include "round_trip.h"

#include <cstdint>
#include <iomanip>
#include <string>

#include "JXDBConnection.h"
#include "JXDBCursor.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBStoredProc.h"
#include "JXDBTable.h"
#include "JXDBValue.h"

namespace {

struct Person {
    int id;
    const char* name;
    JXDBDateTime born;
};

bool run(const JXDBDatabase& database, const JXDBConnection& connection, const std::string& sql, std::ostream& out)
{
    out << "  SQL> " << sql << "\n";
    // A failure is printed here, so callers need only pass the result on.
    JXDBResult result = database.executeSql(sql.c_str(), connection);
    if (!result.isValid())
        out << "  failed: " << result.status().message().data() << "\n";
    return result.isValid();
}

// A step the library does not offer yet is shown and passed over.
bool notOffered(const JXDBStatus& status, const char* step, std::ostream& out)
{
    // Any other error gives false here, so that the caller goes on and meets it in its own checks.
    if (status.errorCode() != JXDBStatus::NotSupported)
        return false;
    out << "  " << step << ": not offered by this library yet\n";
    return true;
}

// PEOPLE made by createTable from a schema, in the library's own type words.
bool createPeople(const JXDBDatabase& database, const JXDBConnection& connection, std::ostream& out)
{
    JXDBSchema columns;
    columns.appendColumn(JXDBColumn("ID", JXDBValue::Long, 4, 0, 0, 0, 0));
    columns.appendColumn(JXDBColumn("NAME", JXDBValue::String, 40));
    columns.appendColumn(JXDBColumn("BORN", JXDBValue::DateTime, 7));
    out << "  createTable PEOPLE (ID, NAME, BORN)\n";
    JXDBStatus made = database.createTable("PEOPLE", columns, connection);
    if (notOffered(made, "createTable", out)) {
        // The fallback takes the type names from the library's phrase book, so that one statement
        // suits different servers.
        const JXDBPhraseBook& book = database.phraseBook();
        std::string create = std::string("CREATE TABLE PEOPLE (ID ") + book[JXDBPhraseBook::IntTypeName] +
                             " NOT NULL, NAME " + book[JXDBPhraseBook::VarCharTypeName] + "(40) NULL, BORN " +
                             book[JXDBPhraseBook::DateTimeTypeName] + " NULL)";
        return run(database, connection, create, out);
    }
    if (!made.isValid())
        out << "  failed: " << made.message().data() << "\n";
    return made.isValid();
}

// The user's tables named PEOPLE, as the catalog lists them.
bool listPeople(const JXDBDatabase& database, const JXDBConnection& connection, std::ostream& out)
{
    out << "  dbTables PEOPLE, user tables\n";
    JXDBTable tables = database.dbTables(connection, "PEOPLE", "", 1);
    if (notOffered(tables.status(), "dbTables", out))
        return true;
    JXDBReader reader = tables.reader(connection);
    int listed = 0;
    // The loop ends in the same way after the last row and on an error; the status checked below
    // tells them apart, EndOfFetch being the normal end.
    while (reader()) {
        JXCString name, owner;
        int type = 0;
        reader >> name >> owner >> type;
        out << "  table " << name.data() << " of " << owner.data() << " (type " << type << ")\n";
        ++listed;
    }
    if (reader.status().errorCode() != JXDBStatus::EndOfFetch)
        out << "  listing failed: " << reader.status().message().data() << "\n";
    // The run expects exactly one table of this name; none, or a second one, makes the step fail.
    return listed == 1;
}

// Row 1's name changed through an update cursor, in a transaction.
bool renameThroughCursor(const JXDBDatabase& database, const JXDBConnection& connection, std::ostream& out)
{
    out << "  cursor for update: SELECT ID, NAME, BORN FROM PEOPLE, row 1's NAME set to Ada King\n";
    // Begun before the cursor is opened, so that the update belongs to it. Each way out below must
    // commit or roll back, or the transaction would stay open for the steps that follow on this
    // connection.
    connection.beginTransaction();
    JXDBCursor cursor =
        database.cursor("SELECT ID, NAME, BORN FROM PEOPLE", connection, JXDBCursor::Sequential, JXDBCursor::Write);
    if (notOffered(cursor.status(), "cursor", out)) {
        connection.rollbackTransaction();
        return true;
    }
    int32_t id = 0;
    JXCString name;
    JXDBDateTime born;
    // Bound in the order of the select list. The variables serve both ways: fetchRow fills them,
    // and updateRow takes the changed value from them.
    cursor.bind(JXDBValue::Long, &id);
    cursor.bind(JXDBValue::String, &name);
    cursor.bind(JXDBValue::DateTime, &born);
    JXDBStatus step = cursor.fetchRow();
    // The query has no ORDER BY, so row 1 may come at any place and is looked for by its ID. If it
    // is not there, the fetch at the end leaves step invalid, and the step fails and rolls back.
    while (step.isValid() && id != 1)
        step = cursor.fetchRow();
    if (step.isValid()) {
        // Only name is changed; id and born still hold what was fetched for this row.
        name = "Ada King";
        step = cursor.updateRow("PEOPLE");
    }
    if (!step.isValid()) {
        out << "  failed: " << step.message().data() << "\n";
        connection.rollbackTransaction();
        return false;
    }
    JXDBStatus committed = connection.commitTransaction();
    if (!committed.isValid())
        out << "  commit failed: " << committed.message().data() << "\n";
    return committed.isValid();
}

// PEOPLE_UPTO(2), made by `create`: its result set and its OUT count.
bool callProcedure(const JXDBDatabase& database, const JXDBConnection& connection, const char* create,
                   std::ostream& out)
{
    out << "  stored procedure PEOPLE_UPTO(2): the people up to ID 2 as a result set, their count as OUT\n";
    // Asked before the procedure is created, so that none is left on a server whose library cannot
    // call it. Other errors are passed over here, as the procedure does not exist yet.
    if (notOffered(database.storedProc("PEOPLE_UPTO", connection).status(), "storedProc", out))
        return true;
    if (!run(database, connection, create, out))
        return false;
    JXDBStoredProc procedure = database.storedProc("PEOPLE_UPTO", connection);
    // A value no count can have, so that an OUT parameter that was never filled in fails the check
    // at the end.
    int counted = -1;
    procedure.addParamValue(JXDBValue(2));
    // The address is kept for the returned value, so counted must live until fetchReturnParams has
    // run; it is not to be read before that.
    procedure.addParamValue(JXDBValue(JXDBValue::Int), &counted, JXDBColumn::Out);
    JXDBResult result = procedure.execute(connection);
    if (!result.isValid()) {
        out << "  failed: " << result.status().message().data() << "\n";
        return false;
    }
    // The result set first, then the returned parameters.
    JXDBReader reader = result.table().reader();
    int rows = 0;
    while (reader()) {
        int id = 0;
        JXCString name;
        reader >> id >> name;
        out << "  result set: " << id << "  " << name.data() << "\n";
        ++rows;
    }
    JXDBStatus returned = procedure.fetchReturnParams();
    if (!returned.isValid()) {
        out << "  failed: " << returned.message().data() << "\n";
        return false;
    }
    out << "  COUNTED = " << counted << "\n";
    // Of the IDs 1, 2 and 3, two are up to 2, so the result set and the OUT count must both come
    // to 2.
    return rows == 2 && counted == 2;
}

}  // namespace

// Needs a database without a PEOPLE table, since it creates one and does not drop it.
// createProcedure is the statement that makes PEOPLE_UPTO in the server's own dialect; the rest is
// the same for each library.
bool runRoundTrip(const JXDBDatabase& database, const char* createProcedure, std::ostream& out)
{
    out << database.version().data() << "\n";
    JXDBConnection connection = database.connection();
    if (!connection.isValid()) {
        out << "  cannot connect: " << connection.status().message().data() << "\n";
        return false;
    }

    // The table's types are the server's own words, which the library chooses.
    if (!createPeople(database, connection, out))
        return false;
    const JXDBPhraseBook& book = database.phraseBook();

    // The third person lies beyond the limit given to PEOPLE_UPTO, which shows that the procedure
    // filters, and has a quote in the name to test the literals.
    const Person people[] = {{1, "Ada Lovelace", JXDBDateTime(1815, 12, 10)},
                             {2, "Charles Babbage", JXDBDateTime(1791, 12, 26)},
                             {3, "Flann O'Brien", JXDBDateTime(1911, 10, 5)}};
    for (const Person& p : people) {
        // Values go in as the library's literals; the core doubles the quote in "O'Brien".
        std::string insert = std::string("INSERT INTO PEOPLE (ID, NAME, BORN) VALUES (") +
                             JXDBValue::makeLong(p.id).asString(book).data() + ", " +
                             JXDBValue(p.name).asString(book).data() + ", " +
                             JXDBValue(p.born).asString(book).data() + ")";
        if (!run(database, connection, insert, out))
            return false;
    }

    // Evaluated from left to right, so a step that fails keeps the later ones from running.
    if (!listPeople(database, connection, out) || !renameThroughCursor(database, connection, out) ||
        !callProcedure(database, connection, createProcedure, out))
        return false;

    JXDBTable table = database.table("PEOPLE");
    JXDBSelector selector = database.selector();
    // The columns are extracted below in the order they are chosen here.
    selector << table["ID"] << table["NAME"] << table["BORN"];
    selector.orderBy(1);
    out << "  SQL> " << selector.asString().data() << "\n";
    JXDBReader reader = selector.reader(connection);
    int rows = 0;
    while (reader()) {
        int id = 0;
        JXCString name;
        JXDBDateTime born;
        reader >> id >> name >> born;
        // setw holds for the next item only, but left stays in force, so right is restored for the
        // ID of the next row: 1 prints as "  1".
        out << "  " << std::setw(3) << id << "  " << std::left << std::setw(18) << name.data() << std::right
            << born.asString("Y/m/d").data() << "\n";
        ++rows;
    }
    if (reader.status().errorCode() != JXDBStatus::EndOfFetch) {
        out << "  reading failed: " << reader.status().message().data() << "\n";
        return false;
    }
    out << "  " << rows << " rows\n";
    // The three inserted rows must all come back; the rename changes a row but adds none.
    return rows == 3;
}
