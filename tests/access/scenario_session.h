// What the shared scenarios do on a server: tables of the scenarios' one shape, made with the
// library's own type names, and a session of one database object and one connection.
#ifndef SSJSDB_TESTS_SCENARIO_SESSION_H
#define SSJSDB_TESTS_SCENARIO_SESSION_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBTable.h"
#include "access_backend.h"

inline std::string asStdString(const JXCString& s)
{
    return std::string(s.data(), s.length());
}

// CREATE TABLE <name> (ID <int> NOT NULL, NAME <varchar>(40) NULL, BORN <date-time> NULL), in the
// library's own type names.
inline std::string createTable(const JXDBPhraseBook& book, const std::string& name)
{
    using Key = JXDBPhraseBook;
    return std::string("CREATE TABLE ") + name + " (ID " + book[Key::IntTypeName] + " " + book[Key::NotNull] +
           ", NAME " + book[Key::VarCharTypeName] + "(40) " + book[Key::Null] + ", BORN " +
           book[Key::DateTimeTypeName] + " " + book[Key::Null] + ")";
}

inline std::string insertRow(const JXDBPhraseBook& book, const std::string& table, int id, const JXDBValue& name,
                             const JXDBValue& born)
{
    return "INSERT INTO " + table + " (ID, NAME, BORN) VALUES (" +
           asStdString(JXDBValue::makeLong(id).asString(book)) + ", " + asStdString(name.asString(book)) + ", " +
           asStdString(born.asString(book)) + ")";
}

// ID (a number, not null), TXT (40 bytes), AMOUNT (12,3), RATIO, STAMP, BYTES (16): a column for
// each kind of value the scenarios store, for createTable to type in the library's own words.
inline JXDBSchema everyKindColumns()
{
    JXDBSchema columns;
    columns.appendColumn(JXDBColumn("ID", JXDBValue::Long, 4, 0, 0, 0, 0));
    columns.appendColumn(JXDBColumn("TXT", JXDBValue::String, 60));
    columns.appendColumn(JXDBColumn("AMOUNT", JXDBValue::Decimal, 0, 0, 12, 3));
    columns.appendColumn(JXDBColumn("RATIO", JXDBValue::Double, 8));
    columns.appendColumn(JXDBColumn("STAMP", JXDBValue::DateTime, 7));
    columns.appendColumn(JXDBColumn("BYTES", JXDBValue::Blob, 16));
    return columns;
}

class Session {
public:
    explicit Session(AccessServer& server) : database(server.database()), connection(database.connection()) {}

    // Runs a statement that must succeed.
    void run(const std::string& sql) const
    {
        JXDBResult result = database.executeSql(sql.c_str(), connection);
        ASSERT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
    }

    // A table of the scenarios' shape holding the rows 1 to `rows`.
    void makeTable(const std::string& name, int rows) const
    {
        run(createTable(database.phraseBook(), name));
        for (int id = 1; id <= rows; ++id)
            run(insertRow(database.phraseBook(), name, id, JXDBValue(("row " + std::to_string(id)).c_str()),
                          JXDBValue(JXDBDateTime(2000 + id % 50, 1 + id % 12, 1 + id % 28, id % 24, id % 60, 0))));
    }

    // SELECT ID, NAME, BORN FROM <table> ORDER BY 1 through the core's selector.
    JXDBSelector selectAll(const std::string& tableName) const
    {
        JXDBTable table = database.table(tableName.c_str());
        JXDBSelector selector = database.selector();
        selector << table["ID"] << table["NAME"] << table["BORN"];
        selector.orderBy(1);
        return selector;
    }

    std::vector<int> readIds(JXDBReader& reader) const
    {
        std::vector<int> ids;
        while (reader()) {
            int id = 0;
            JXCString name;
            JXDBDateTime born;
            reader >> id >> name >> born;
            ids.push_back(id);
        }
        return ids;
    }

    JXDBDatabase database;
    JXDBConnection connection;
};

#endif
