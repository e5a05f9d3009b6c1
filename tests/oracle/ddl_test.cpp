// The Oracle DDL as sent: the texts of the database's and the table's DDL operations, their
// refusals (which send nothing), and the table list's statement.
#include <functional>
#include <string>
#include <vector>

#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBStoredProc.h"
#include "JXDBTable.h"
#include "JXMessage.h"
#include "oracle_session.h"

namespace {

// Shared setting for the DDL tests: each starts on a fresh server with one connection, a table EMP
// and a view EMPS over it. The tests list operations as lambdas beside the SQL or refusal they
// should give, and pass each one through sends(), which runs it and reads back from the call
// journal the statements that were parsed. The lambdas hold references to locals of their test, so
// they have to run before that test returns.
class OracleDdl : public OracleTest {
protected:
    void SetUp() override
    {
        // Has to come first: it makes the server and the database handle that connect() and run()
        // work on.
        OracleTest::SetUp();
        connection = connect();
        run(connection, "CREATE TABLE EMP (ENAME VARCHAR2(10), DEPTNO NUMBER(10))");
        // Gives the drop test a name that the catalog knows as a view; EMP must already be there
        // for it to select from.
        run(connection, "CREATE VIEW EMPS AS SELECT ENAME FROM EMP");
        oci7test::clearJournal();
    }

    // The statements `make` sends, whatever the server makes of them: a statement the server
    // refused is journalled with the reason after it, which is cut off here.
    std::vector<std::string> sends(const std::function<JXDBStatus()>& make, const std::vector<std::string>& expected = {})
    {
        // Emptied right before the call, so that what is read afterwards comes from `make` alone
        // and not from the fixture or an earlier case.
        oci7test::clearJournal();
        // The returned status is dropped here. A test that wants it stores it from inside its own
        // lambda.
        make();
        std::vector<std::string> sent;
        for (const oci7test::JournalEntry& e : oci7test::journal()) {
            // The parse call is the one whose journal text is the SQL, so "sends nothing" in these
            // tests means that no statement was parsed.
            if (e.call != "oparse")
                continue;
            // Expected texts are paired with parses by position: the second parse is held against
            // expected[1]. Past the end of the list there is nothing to compare with and the
            // journalled text is kept whole.
            const std::string* known = sent.size() < expected.size() ? &expected[sent.size()] : nullptr;
            // The reason is cut only from a failed parse whose text is the expected statement
            // followed by " [". So "DROP VIEW V [reason" becomes "DROP VIEW V", while a refused
            // statement with different wording keeps its reason and shows up in the failed
            // comparison.
            bool refusedKnown = e.rc != 0 && known && e.text.rfind(*known + " [", 0) == 0;
            sent.push_back(refusedKnown ? *known : e.text);
        }
        return sent;
    }

    JXDBConnection connection;
};

// Keeps the order of the list, which is the order the columns take in the SQL text.
JXDBSchema columns(std::initializer_list<JXDBColumn> list)
{
    JXDBSchema schema;
    for (const JXDBColumn& c : list)
        schema.appendColumn(c);
    return schema;
}

// Columns with a name and nothing else, for the operations that write only names, such as index,
// view and privilege column lists. An empty name is passed on as it is, which one refusal case
// relies on.
JXDBSchema named(std::initializer_list<const char*> names)
{
    JXDBSchema schema;
    for (const char* name : names)
        schema.appendColumn(JXDBColumn(name));
    return schema;
}

TEST_F(OracleDdl, TheDatabasesStatements)
{
    // The last argument of A, 0, is what yields NOT NULL; B leaves it at its default and gets
    // NULL.
    const JXDBSchema two = columns({JXDBColumn("A", JXDBValue::Long, 4, 0, 0, 0, 0), JXDBColumn("B", JXDBValue::String, 20)});
    JXDBTable emp = database.table("EMP");
    JXDBSelector selector = database.selector();
    selector << emp["ENAME"];
    // The eighth argument is the direction that stands between name and type. The length 20 of B
    // has no place in a parameter, so it comes out as plain VARCHAR2.
    const JXDBSchema parameters = columns({JXDBColumn("A", JXDBValue::Int, 4, 0, 0, 0, 1, JXDBColumn::In),
                                           JXDBColumn("B", JXDBValue::String, 20, 0, 0, 0, 1, JXDBColumn::Out)});
    // Texts are compared to the last blank: without a column or parameter list its place stays
    // empty, hence the two blanks in "V  AS" and "Q  AS". The cases run in order on one
    // connection.
    const struct {
        std::function<JXDBStatus()> make;
        const char* sent;
    } cases[] = {
        {[&] { return database.createTable("T", two, connection); },
         "CREATE TABLE T (A NUMBER(38,0) NOT NULL, B VARCHAR2(20) NULL)"},
        {[&] { return database.createView("V", "SELECT ENAME FROM EMP", connection); },
         "CREATE VIEW V  AS SELECT ENAME FROM EMP"},
        {[&] { return database.createView("V2", named({"X", "Y"}), "SELECT ENAME, DEPTNO FROM EMP", connection); },
         "CREATE VIEW V2 (X, Y) AS SELECT ENAME, DEPTNO FROM EMP"},
        {[&] { return database.createView("V3", selector, connection); },
         "CREATE VIEW V3  AS SELECT EMP.ENAME FROM EMP"},
        {[&] { return database.dropView("V", connection); }, "DROP VIEW V"},
        {[&] { return database.createProcedure("P", "BEGIN NULL; END;", parameters, connection); },
         "CREATE PROCEDURE P (A IN INTEGER,B OUT VARCHAR2) AS \nBEGIN NULL; END;"},
        {[&] { return database.createProcedure("Q", "BEGIN NULL; END;", JXDBSchema(), connection); },
         "CREATE PROCEDURE Q  AS \nBEGIN NULL; END;"},
    };
    // The text is given twice: once so that sends() can strip a server's reason from it, once as
    // the result. The one-element vector also demands exactly one parse.
    for (const auto& c : cases)
        EXPECT_EQ(sends(c.make, {c.sent}), std::vector<std::string>{c.sent});
}

TEST_F(OracleDdl, TheDatabasesRefusalsSendNothing)
{
    const JXDBSchema one = columns({JXDBColumn("A", JXDBValue::Long)});
    // The first column is acceptable and only the second has no Oracle type, so this case fails
    // partway through the column list and still must send nothing.
    const JXDBSchema duration = columns({JXDBColumn("A", JXDBValue::Long), JXDBColumn("D", JXDBValue::Duration)});
    // No direction is given, which a table column can do without but a procedure parameter cannot.
    const JXDBSchema noDirection = columns({JXDBColumn("A", JXDBValue::Int)});
    // The schema built from a Missing status comes back with its own message, "Missing: x", not
    // with the one for a schema without columns. Names that carry further SQL are refused whole
    // and quoted in the message.
    const struct {
        std::function<JXDBStatus()> make;
        const char* message;
    } cases[] = {
        {[&] { return database.createTable("", one, connection); }, "Missing: Create Table (table name)"},
        {[&] { return database.createTable("T", JXDBSchema(), connection); }, "Missing: Create Table (schema columns)"},
        {[&] { return database.createTable("T", duration, connection); }, "Not supported: Duration data type (ORACLE)"},
        {[&] { return database.createTable("T", JXDBSchema(JXDBStatus(JXMessage(JXDB_MISSING, "x"), JXDBStatus::Missing)),
                                           connection); },
         "Missing: x"},
        {[&] { return database.createView("", "SELECT 1 FROM DUAL", connection); }, "Missing: Create View (view name)"},
        {[&] { return database.createView("V", "", connection); }, "Missing: Create View (body)"},
        {[&] { return database.dropView("", connection); }, "Missing: Drop View (view name)"},
        {[&] { return database.createProcedure("", "BEGIN NULL; END;", JXDBSchema(), connection); },
         "Missing: Create Procedure (procedure name)"},
        {[&] { return database.createProcedure("P", "", JXDBSchema(), connection); }, "Missing: Create Procedure (body)"},
        {[&] { return database.createProcedure("P", "BEGIN NULL; END;", noDirection, connection); },
         "Missing: Create Procedure (parameter type)"},
        {[&] { return database.createProcedure("P AS BEGIN NULL; END; --", "x", JXDBSchema(), connection); },
         "Invalid usage: SQL name (P AS BEGIN NULL; END; --)"},
        {[&] { return database.createProcedure(database.storedProc("P; DROP TABLE EMP", connection), connection); },
         "Invalid usage: SQL name (P; DROP TABLE EMP)"},
    };
    for (const auto& c : cases) {
        // Lives outside the lambda because sends() discards what the operation returns.
        JXDBStatus status;
        EXPECT_EQ(sends([&] { return status = c.make(); }), std::vector<std::string>()) << c.message;
        EXPECT_EQ(status.message(), c.message);
    }
}

TEST_F(OracleDdl, TheTablesStatements)
{
    JXDBTable emp = database.table("EMP");
    JXDBTable view = database.table("EMPS");
    // The verb is passed as text from the phrase book, and the word before the grantee follows it:
    // GRANT ends in TO PUBLIC, REVOKE in FROM PUBLIC.
    const JXCString grant = database.phraseBook()[JXDBPhraseBook::Grant];
    const JXCString revoke = database.phraseBook()[JXDBPhraseBook::Revoke];
    // Of the two numbers that end createIndex, the first set to 1 adds UNIQUE; the second set to 1
    // leaves no trace in the text. Index columns are joined by a bare comma, privilege columns by
    // a comma and a blank, and the privilege keeps the case it was given in, as "update" shows.
    const struct {
        std::function<JXDBStatus()> make;
        const char* sent;
    } cases[] = {
        {[&] { return emp.createIndex("EMP_IX", named({"ENAME", "DEPTNO"}), connection, 1, 0); },
         "CREATE UNIQUE INDEX EMP_IX ON EMP(ENAME,DEPTNO)"},
        {[&] { return emp.createIndex("IX", named({"ENAME"}), connection, 0, 1); }, "CREATE INDEX IX ON EMP(ENAME)"},
        {[&] { return emp.dropIndex("IX", connection); }, "DROP INDEX IX"},
        {[&] { return emp.privilege(grant, "SELECT", JXDBSchema(), "PUBLIC", connection); },
         "GRANT SELECT ON EMP TO PUBLIC"},
        {[&] { return emp.privilege(grant, "update", named({"ENAME", "DEPTNO"}), "PUBLIC", connection); },
         "GRANT update (ENAME, DEPTNO) ON EMP TO PUBLIC"},
        {[&] { return emp.privilege(grant, "SELECT, INSERT", JXDBSchema(), "PUBLIC", connection); },
         "GRANT SELECT, INSERT ON EMP TO PUBLIC"},
        {[&] { return emp.privilege(revoke, "ALL PRIVILEGES", JXDBSchema(), "PUBLIC", connection); },
         "REVOKE ALL PRIVILEGES ON EMP FROM PUBLIC"},
        {[&] { return emp.addColumn(JXDBColumn("COMM", JXDBValue::Decimal, 0, 0, 10, 2), connection); },
         "ALTER TABLE EMP ADD COMM NUMBER(10,2) NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sends(c.make, {c.sent}), std::vector<std::string>{c.sent});

    // drop asks the catalog whether it is a view first.
    std::vector<std::string> dropped = sends([&] { return view.drop(connection); });
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(dropped.empty());
    // Only the last statement counts, as the catalog query precedes it. No expected text was
    // passed, so a refused DROP would keep its reason and fail here.
    EXPECT_EQ(dropped.back(), "DROP VIEW EMPS");
    // EMP goes last, because the cases above and the view depend on it.
    dropped = sends([&] { return emp.drop(connection); });
    ASSERT_FALSE(dropped.empty());
    EXPECT_EQ(dropped.back(), "DROP TABLE EMP");
}

TEST_F(OracleDdl, TheTablesRefusalsSendNothing)
{
    JXDBTable emp = database.table("EMP");
    // A handle with an empty name can be made; it is the operations on it that refuse.
    JXDBTable unnamed = database.table("");
    const JXCString grant = database.phraseBook()[JXDBPhraseBook::Grant];
    const JXDBConnection none;
    // Operations on an unusable connection should hand back that connection's own message, so it
    // is read here instead of being spelled out.
    const std::string noConnection = none.status().message().str();
    // The message is a std::string here since noConnection is known only at run time. "ADAMS,
    // PUBLIC" fails because the grantee must be a single name, whereas a list of privileges is
    // accepted.
    const struct {
        std::function<JXDBStatus()> make;
        std::string message;
    } cases[] = {
        {[&] { return unnamed.createIndex("IX", named({"A"}), connection); }, "Missing: Create Index (table name)"},
        {[&] { return emp.createIndex("", named({"A"}), connection); }, "Missing: Create Index (index name)"},
        {[&] { return emp.createIndex("IX", JXDBSchema(), connection); }, "Missing: Create Index (non-empty schema)"},
        {[&] { return emp.createIndex("IX", named({"ENAME", ""}), connection); }, "Missing: Create Index (column name)"},
        {[&] { return unnamed.drop(connection); }, "Missing: Drop Table (table name)"},
        {[&] { return unnamed.addColumn(JXDBColumn("A", JXDBValue::Long), connection); },
         "Missing: addColumn (table name)"},
        {[&] { return emp.addColumn(JXDBColumn("D", JXDBValue::Duration), connection); },
         "Not supported: Duration data type (ORACLE)"},
        {[&] { return emp.dropIndex("", connection); }, "Missing: Drop Index (index name)"},
        {[&] { return emp.dropColumn(JXDBColumn("ENAME"), connection); }, "Not supported: dropColumn (ORACLE)"},
        {[&] { return emp.privilege(grant, "SELECT", JXDBSchema(), "ADAMS, PUBLIC", connection); },
         "Invalid usage: SQL name (ADAMS, PUBLIC)"},
        {[&] { return emp.privilege(grant, "GRANT OPTION", JXDBSchema(), "PUBLIC", connection); },
         "Invalid usage: SQL privilege (GRANT OPTION)"},
        {[&] { return emp.createIndex("IX", named({"A"}), none); }, noConnection},
        {[&] { return emp.drop(none); }, noConnection},
        {[&] { return emp.addColumn(JXDBColumn("A", JXDBValue::Long), none); }, noConnection},
        {[&] { return emp.dropIndex("IX", none); }, noConnection},
    };
    for (const auto& c : cases) {
        JXDBStatus status;
        EXPECT_EQ(sends([&] { return status = c.make(); }), std::vector<std::string>()) << c.message;
        EXPECT_EQ(status.message().str(), c.message);
    }
}

TEST_F(OracleDdl, TheTableListIsOneOrderedStatement)
{
    // The list comes back as a table handle, so its status is what the lambda returns.
    std::vector<std::string> sent = sends([&] { return database.dbTables(connection, "e%", "", 5).status(); });
    ASSERT_EQ(sent.size(), 1u);
    const std::string& sql = sent[0];
    // The pattern was given as "e%" and is sent in upper case; the empty owner pattern below turns
    // into '%', which matches every owner.
    EXPECT_NE(sql.find("ALL_OBJECTS.OBJECT_NAME LIKE 'E%'"), std::string::npos) << sql;
    EXPECT_NE(sql.find("ALL_OBJECTS.OWNER LIKE '%'"), std::string::npos) << sql;
    EXPECT_NE(sql.find(" UNION "), std::string::npos) << sql;
    EXPECT_NE(sql.find("'VIEW'"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("'SYNONYM'"), std::string::npos) << sql;
    // "ORDER BY 1, 2" is 13 characters long. It has to close the statement, after the last branch
    // of the UNION, and a server's refusal would leave its reason there instead.
    EXPECT_EQ(sql.substr(sql.size() - 13), "ORDER BY 1, 2") << sql;

    // A connection that cannot run it comes back in the table; nothing is sent.
    JXDBTable failed;
    // The result is stored in `failed` within the lambda, so the same call serves the journal
    // check and the validity check after it.
    EXPECT_EQ(sends([&] { return (failed = database.dbTables(JXDBConnection(), "", "", 1)).status(); }),
              std::vector<std::string>());
    EXPECT_FALSE(failed.isValid());
}

}  // namespace
