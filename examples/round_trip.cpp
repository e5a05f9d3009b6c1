#include "round_trip.h"

#include <iomanip>
#include <string>

#include "JXDBConnection.h"
#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSelector.h"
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
    JXDBResult result = database.executeSql(sql.c_str(), connection);
    if (!result.isValid())
        out << "  failed: " << result.status().message().data() << "\n";
    return result.isValid();
}

}  // namespace

bool runRoundTrip(const JXDBDatabase& database, std::ostream& out)
{
    out << database.version().data() << "\n";
    JXDBConnection connection = database.connection();
    if (!connection.isValid()) {
        out << "  cannot connect: " << connection.status().message().data() << "\n";
        return false;
    }

    // The table's types are the server's own words, from the library's phrase book.
    const JXDBPhraseBook& book = database.phraseBook();
    std::string create = std::string("CREATE TABLE PEOPLE (ID ") + book[JXDBPhraseBook::IntTypeName] +
                         " NOT NULL, NAME " + book[JXDBPhraseBook::VarCharTypeName] + "(40) NULL, BORN " +
                         book[JXDBPhraseBook::DateTimeTypeName] + " NULL)";
    if (!run(database, connection, create, out))
        return false;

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

    JXDBTable table = database.table("PEOPLE");
    JXDBSelector selector = database.selector();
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
        out << "  " << std::setw(3) << id << "  " << std::left << std::setw(18) << name.data() << std::right
            << born.asString("Y/m/d").data() << "\n";
        ++rows;
    }
    if (reader.status().errorCode() != JXDBStatus::EndOfFetch) {
        out << "  reading failed: " << reader.status().message().data() << "\n";
        return false;
    }
    out << "  " << rows << " rows\n";
    return rows == 3;
}
