// The Oracle table's catalog look-up: every type as ALL_TAB_COLUMNS declares it, the forms of a
// name, synonyms (private, public, chains, loops), another schema's view of the same name, and a
// catalog query that fails.
#include <string>
#include <vector>

#include "JXDBOracleSystemHandle.h"
#include "JXDBSchema.h"
#include "JXDBTable.h"
#include "oracle_session.h"

namespace {

// Two users share the server: SCOTT, whose session is the connection member, and ADAMS, whose
// session a test opens when it needs another schema.
class OracleCatalog : public OracleTest {
protected:
    void SetUp() override
    {
        OracleTest::SetUp();
        // The second user is made first: a session sees the schemas there were at its logon.
        server->otherUser();
        connection = connect();
        // Nine columns, a number that several tests rely on to tell EMP from other objects. ID
        // alone is NOT NULL.
        run(connection, "CREATE TABLE EMP (ID NUMBER(38,0) NOT NULL, NAME VARCHAR2(20), SAL NUMBER(10,2), "
                        "RATE FLOAT, AMOUNT NUMBER, HIRED DATE, PIC RAW(16), CODE CHAR(3), NOTE LONG)");
    }

    // A session of the second user, ADAMS, with a table of his own.
    JXDBConnection adams()
    {
        JXDBDatabase other = server->otherDatabase();
        JXDBConnection session = other.connection();
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that gives back a session.
        EXPECT_TRUE(session.isValid()) << session.status().message().data();
        return session;
    }

    void runAs(const JXDBConnection& session, const std::string& sql)
    {
        // The statement goes through the session's own database, not the fixture's, so that it
        // runs as the user of that session. A failing ASSERT leaves only this helper; the calling
        // test goes on.
        JXDBResult result = session.database().executeSql(sql.c_str(), session);
        ASSERT_TRUE(result.isValid()) << sql << ": " << result.status().message().data();
    }

    std::vector<std::string> names(const JXDBTable& table)
    {
        std::vector<std::string> out;
        // The schema is read without a connection, so exists() has to be called on the table
        // beforehand. A table that was not found gives an empty list.
        JXDBSchema schema = table.schema();
        for (unsigned i = 0; i < schema.entries(); ++i)
            out.push_back(schema[i].name().str());
        return out;
    }

    JXDBConnection connection;
};

// One column as the library should describe it. In precision and scale, -1 means the catalog gives
// none: a plain NUMBER has -1 for both, while NUMBER(10,2) has 10 and 2.
struct Expected {
    const char* name;
    JXDBValue::ValueType type;
    unsigned length;
    // The native code alone does not settle the value type. ID, SAL, RATE and AMOUNT share code 2
    // but are read as Long, Decimal, Double and Double, depending on precision and scale.
    int native, precision, scale, nullAllowed;
};

TEST_F(OracleCatalog, EveryTypeAsTheCatalogDeclaresIt)
{
    // Oracle allows a single LONG or LONG RAW column in a table. EMP already has its LONG in NOTE,
    // so the LONG RAW needs a table of its own.
    run(connection, "CREATE TABLE BLOBBY (B LONG RAW, ROW_ID ROWID)");
    const struct {
        const char* table;
        std::vector<Expected> columns;
    } cases[] = {
        {"EMP",
         {{"ID", JXDBValue::Long, 22, 2, 38, 0, 0},
          {"NAME", JXDBValue::String, 20, 1, -1, -1, 1},
          {"SAL", JXDBValue::Decimal, 22, 2, 10, 2, 1},
          // A FLOAT is typed as a floating number whatever its scale; the schema keeps the catalog's.
          {"RATE", JXDBValue::Double, 22, 2, 126, -1, 1},
          // NUMBER without precision or scale: a floating number.
          {"AMOUNT", JXDBValue::Double, 22, 2, -1, -1, 1},
          {"HIRED", JXDBValue::DateTime, 7, 12, -1, -1, 1},
          {"PIC", JXDBValue::Blob, 16, 23, -1, -1, 1},
          {"CODE", JXDBValue::String, 3, 96, -1, -1, 1},
          {"NOTE", JXDBValue::String, 0, 8, -1, -1, 1}}},
        {"BLOBBY", {{"B", JXDBValue::Blob, 0, 24, -1, -1, 1}, {"ROW_ID", JXDBValue::String, 18, 11, -1, -1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        JXDBTable table = database.table(c.table);
        // exists() does the look-up, and the schema taken below is what it found, so the order of
        // these calls matters.
        ASSERT_EQ(table.exists(connection), 1) << table.status().message().data();
        EXPECT_EQ(table.isView(connection), 0);
        JXDBSchema schema = table.schema();
        // This has to be an ASSERT: the loop uses one index for both lists and would run past the
        // shorter one.
        ASSERT_EQ(schema.entries(), c.columns.size());
        for (unsigned i = 0; i < schema.entries(); ++i) {
            // Columns are matched by position, so the test also requires them in the order of
            // their declaration.
            const Expected& e = c.columns[i];
            const JXDBColumn& got = schema[i];
            SCOPED_TRACE(e.name);
            EXPECT_EQ(got.name(), e.name);
            EXPECT_EQ(got.type(), e.type);
            EXPECT_EQ(got.storageLength(), e.length);
            EXPECT_EQ(got.nativeType(), e.native);
            EXPECT_EQ(got.precision(), e.precision);
            EXPECT_EQ(got.scale(), e.scale);
            EXPECT_EQ(got.nullAllowed(), e.nullAllowed);
        }
    }
}

// Writing and reading are not symmetrical. Char, Short and Long all become NUMBER(38,0) and are
// read as Long, and Date comes back as DateTime. Length decides for strings: 2000 gives
// VARCHAR2(2000), 2001 gives LONG.
TEST_F(OracleCatalog, TheTypesCreateTableWritesComeBackAsDeclared)
{
    const struct {
        // Where the type is NoType, the native code chooses the declaration: 96 with length 5
        // gives CHAR(5), and 11 gives ROWID.
        JXDBColumn column;
        const char* declared;
        JXDBValue::ValueType readAs;
    } cases[] = {
        {JXDBColumn("C_CHAR", JXDBValue::Char), "NUMBER(38,0)", JXDBValue::Long},
        {JXDBColumn("C_SHORT", JXDBValue::Short), "NUMBER(38,0)", JXDBValue::Long},
        {JXDBColumn("C_LONG", JXDBValue::Long), "NUMBER(38,0)", JXDBValue::Long},
        {JXDBColumn("C_FLOAT", JXDBValue::Float, 4, 0, 20), "FLOAT(20)", JXDBValue::Double},
        {JXDBColumn("C_DOUBLE", JXDBValue::Double), "FLOAT(126)", JXDBValue::Double},
        {JXDBColumn("C_DECIMAL", JXDBValue::Decimal, 0, 0, 10, 2), "NUMBER(10,2)", JXDBValue::Decimal},
        {JXDBColumn("C_DATE", JXDBValue::Date), "DATE", JXDBValue::DateTime},
        {JXDBColumn("C_STRING", JXDBValue::String, 2000), "VARCHAR2(2000)", JXDBValue::String},
        {JXDBColumn("C_BLOB", JXDBValue::Blob, 255), "RAW(255)", JXDBValue::Blob},
        {JXDBColumn("C_TEXT", JXDBValue::String, 2001), "LONG", JXDBValue::String},
        {JXDBColumn("C_ROWID", JXDBValue::NoType, 0, 11), "ROWID", JXDBValue::String},
        {JXDBColumn("C_FIXED", JXDBValue::NoType, 5, 96), "CHAR(5)", JXDBValue::String},
    };
    JXDBSchema schema;
    // The columns go into one table in the order of the cases, so index i below means the same
    // column in both.
    for (const auto& c : cases)
        schema.appendColumn(c.column);
    JXDBStatus made = database.createTable("ALL_KINDS", schema, connection);
    ASSERT_TRUE(made.isValid()) << made.message().data();
    // The table was created under an upper-case name and is looked up in lower case, which works
    // because unquoted names are folded to upper case.
    JXDBTable table = database.table("all_kinds");
    ASSERT_EQ(table.exists(connection), 1) << table.status().message().data();
    ASSERT_EQ(table.numberOfColumns(), schema.entries());
    for (unsigned i = 0; i < schema.entries(); ++i) {
        SCOPED_TRACE(cases[i].declared);
        // The declaration is read from the server's directory, not through the library, so an
        // error made alike in writing and reading cannot cancel itself out.
        EXPECT_EQ(oci7test::declaredType(server->directory(), OracleServer::User, "ALL_KINDS",
                                         cases[i].column.name().str()),
                  cases[i].declared);
        EXPECT_EQ(table.column(i).type(), cases[i].readAs);
    }
}

TEST_F(OracleCatalog, EveryFormOfTheName)
{
    adams();
    // Case does not matter, an owner may come first, and anything after a second dot is dropped.
    for (const char* name : {"EMP", "emp", "Emp", "SCOTT.EMP", "scott.emp", "scott.emp.ignored"}) {
        JXDBTable table = database.table(name);
        EXPECT_EQ(table.exists(connection), 1) << name << ": " << table.status().message().data();
        EXPECT_EQ(table.numberOfColumns(), 9u) << name;
    }
    // Makes sent[0] the first query of the look-up that follows. For "a.b.c" it has to ask for
    // owner A and table B, with c left out.
    oci7test::clearJournal();
    EXPECT_EQ(database.table("a.b.c").exists(connection), 0);
    std::vector<std::string> sent = server->statements();
    // Guards the indexing of sent[0] below.
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent[0].find("TABLE_NAME = 'B'"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("OWNER = 'A'"), std::string::npos) << sent[0];
    // A name in double quotes is looked up with its quotes and so is not found.
    EXPECT_EQ(database.table("\"EMP\"").exists(connection), 0);
    EXPECT_EQ(database.table("ADAMS.EMP").exists(connection), 0) << "another schema's";
}

// A look-up by name alone would find ADAMS.EMP too. That would give ten columns in place of nine,
// and would take the table for a view, which changes the statement that drops it.
TEST_F(OracleCatalog, AViewOfTheSameNameInAnotherSchemaIsNotThisTable)
{
    JXDBConnection other = adams();
    runAs(other, "CREATE TABLE BASE (X NUMBER(10))");
    runAs(other, "CREATE VIEW EMP AS SELECT X FROM BASE");
    // Visible to SCOTT, so ALL_VIEWS lists it to him.
    runAs(other, "GRANT SELECT ON EMP TO PUBLIC");
    JXDBTable emp = database.table("EMP");
    ASSERT_EQ(emp.exists(connection), 1);
    EXPECT_EQ(emp.numberOfColumns(), 9u) << "no column twice";
    EXPECT_EQ(emp.isView(connection), 0);
    oci7test::clearJournal();
    // The drop is asserted first, so the last recorded statement is known to exist and to be the
    // one from a successful drop.
    ASSERT_TRUE(emp.drop(connection).isValid());
    EXPECT_EQ(server->statements().back(), "DROP TABLE EMP");
}

TEST_F(OracleCatalog, SynonymsPrivateBeforePublicChainsAndLoops)
{
    JXDBConnection other = adams();
    runAs(other, "CREATE TABLE THEIRS (T1 NUMBER(10), T2 VARCHAR2(5))");
    // The ALL_ catalog views list only what a user may access, so without this grant SCOTT could
    // not see the columns behind the public synonym.
    runAs(other, "GRANT SELECT ON THEIRS TO SCOTT");
    runAs(other, "CREATE PUBLIC SYNONYM PUB FOR ADAMS.THEIRS");
    runAs(other, "CREATE PUBLIC SYNONYM BOTH_KINDS FOR ADAMS.THEIRS");
    // The same name now exists as a private synonym for EMP and a public one for THEIRS. Getting
    // EMP's columns shows that the private one wins.
    run(connection, "CREATE SYNONYM BOTH_KINDS FOR EMP");
    // SECOND does not exist yet. Oracle accepts a synonym for a missing object, which is also what
    // makes the loop below possible.
    run(connection, "CREATE SYNONYM FIRST FOR SECOND");
    run(connection, "CREATE SYNONYM SECOND FOR EMP");
    run(connection, "CREATE SYNONYM LOOP_A FOR LOOP_B");
    run(connection, "CREATE SYNONYM LOOP_B FOR LOOP_A");
    const struct {
        const char* name;
        int exists;
        // The column names tell which table was reached: T1 and T2 mean THEIRS, the nine names
        // mean EMP.
        std::vector<std::string> columns;
    } cases[] = {
        {"PUB", 1, {"T1", "T2"}},
        {"both_kinds", 1, {"ID", "NAME", "SAL", "RATE", "AMOUNT", "HIRED", "PIC", "CODE", "NOTE"}},
        {"FIRST", 1, {"ID", "NAME", "SAL", "RATE", "AMOUNT", "HIRED", "PIC", "CODE", "NOTE"}},
        {"LOOP_A", 0, {}},
        {"NOTHING_AT_ALL", 0, {}},
    };
    for (const auto& c : cases) {
        JXDBTable table = database.table(c.name);
        EXPECT_EQ(table.exists(connection), c.exists) << c.name;
        EXPECT_EQ(names(table), c.columns) << c.name;
        // Finding nothing is an answer, not an error. Even the loop must end with exists() at 0
        // and a valid status.
        EXPECT_TRUE(table.isValid()) << c.name << ": " << table.status().message().data();
    }
}

TEST_F(OracleCatalog, AFailedCatalogQueryIsTheTablesErrorEvenAfterSomeRows)
{
    JXDBTable first = database.table("EMP");
    oci7test::injectError("oexfet", 3114);
    // exists() gives 0 for a failed query as well as for a missing table, so only the status tells
    // the two apart.
    EXPECT_EQ(first.exists(connection), 0);
    EXPECT_EQ(first.status().vendorError1(), 3114) << first.status().message().data();
    // The error is passed on to the schema, so a caller who looks only there still learns of it.
    EXPECT_EQ(first.schema().status().vendorError1(), 3114);

    // One row per fetch: the second fetch fails after the first column came.
    auto* handle = static_cast<JXDBOracleSystemHandle*>(connection.systemHandle());
    // With one row at a time, EMP's nine columns cannot arrive in the first oexfet, and the rest
    // must come through ofen, where the error is waiting.
    handle->fetchSize(1);
    JXDBTable partly = database.table("EMP");
    oci7test::injectError("ofen", 3114);
    EXPECT_EQ(partly.exists(connection), 0) << "a schema cut short is no schema";
    // The column already fetched has to be thrown away, or a caller would take one column for the
    // whole table.
    EXPECT_EQ(partly.numberOfColumns(), 0u);
    EXPECT_EQ(partly.status().vendorError1(), 3114) << partly.status().message().data();
}

}  // namespace
