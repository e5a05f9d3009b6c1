// The catalog views, asked as programs ask them, kept true to what each schema holds.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;
using Row = std::vector<std::optional<std::string>>;
// Stands for SQL NULL in an expected row, which is not the same as an empty string.
const std::nullopt_t NUL = std::nullopt;

// The look-up of a table's or view's columns, in the form the catalog readers write it.
std::string schemaQuery(const std::string& owner, const std::string& table) {
    // The (+) keeps columns whose table name matches no view, with VIEW_NAME null; a plain join
    // would return nothing for ordinary tables. The names go into the literals unchanged, so they
    // must be in the case the catalog stores, as in SCOTT.
    return "SELECT ALL_TAB_COLUMNS.COLUMN_NAME, ALL_TAB_COLUMNS.OWNER, ALL_TAB_COLUMNS.DATA_TYPE, "
           "ALL_TAB_COLUMNS.DATA_LENGTH, ALL_TAB_COLUMNS.DATA_PRECISION, ALL_TAB_COLUMNS.DATA_SCALE, "
           "ALL_TAB_COLUMNS.NULLABLE, ALL_VIEWS.VIEW_NAME FROM ALL_TAB_COLUMNS, ALL_VIEWS WHERE "
           "((ALL_TAB_COLUMNS.TABLE_NAME = '" + table + "') AND (ALL_TAB_COLUMNS.OWNER = '" + owner +
           "')) AND (ALL_VIEWS.VIEW_NAME (+) = ALL_TAB_COLUMNS.TABLE_NAME) ORDER BY ALL_TAB_COLUMNS.COLUMN_ID";
}

// Each test starts with one logged-on connection, opened once the base class has finished its own
// set-up. The helpers query through it, so they also see what the test has not committed.
class CatalogTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        c = connect();
    }
    // A failing query is recorded with its message but does not end the test; the caller then
    // compares whatever rows came back.
    Rows columns(const std::string& table, const std::string& owner = "SCOTT") {
        sword rc = 0;
        Rows r = c->rows(schemaQuery(owner, table), &rc);
        EXPECT_EQ(rc, 0) << message(rc);
        return r;
    }
    // Takes the first column of each row. A null becomes the word NULL, so use rows() where a null
    // must be told from that text.
    std::vector<std::string> names(const std::string& sql) {
        std::vector<std::string> v;
        for (const auto& row : c->rows(sql)) v.push_back(row[0].value_or("NULL"));
        return v;
    }
    std::unique_ptr<Connection> c;
};

}  // namespace

TEST_F(CatalogTest, EveryTypeIsListedAsDeclared) {
    ASSERT_EQ(c->run("CREATE TABLE T (N1 NUMBER(10,2) NOT NULL, N2 NUMBER, N3 INTEGER, F1 FLOAT, F2 FLOAT(10), "
                     "V VARCHAR2(20), C CHAR(5) NOT NULL, D DATE, L LONG, R RAW(16), LR LONG RAW, RI ROWID)"),
              0);
    // INTEGER is listed as NUMBER with precision 38 and scale 0, while a bare NUMBER has neither.
    // FLOAT keeps its precision, 126 when none is given, and has a null scale. LONG and LONG RAW
    // show length 0.
    EXPECT_EQ(columns("T"), (Rows{
                                {"N1", "SCOTT", "NUMBER", "22", "10", "2", "N", NUL},
                                {"N2", "SCOTT", "NUMBER", "22", NUL, NUL, "Y", NUL},
                                {"N3", "SCOTT", "NUMBER", "22", "38", "0", "Y", NUL},
                                {"F1", "SCOTT", "FLOAT", "22", "126", NUL, "Y", NUL},
                                {"F2", "SCOTT", "FLOAT", "22", "10", NUL, "Y", NUL},
                                {"V", "SCOTT", "VARCHAR2", "20", NUL, NUL, "Y", NUL},
                                {"C", "SCOTT", "CHAR", "5", NUL, NUL, "N", NUL},
                                {"D", "SCOTT", "DATE", "7", NUL, NUL, "Y", NUL},
                                {"L", "SCOTT", "LONG", "0", NUL, NUL, "Y", NUL},
                                {"R", "SCOTT", "RAW", "16", NUL, NUL, "Y", NUL},
                                {"LR", "SCOTT", "LONG RAW", "0", NUL, NUL, "Y", NUL},
                                {"RI", "SCOTT", "ROWID", "18", NUL, NUL, "Y", NUL},
                            }));
    // The catalog's own columns describe as the server declares them.
    ASSERT_EQ(oparse(&c->cda, T(schemaQuery("SCOTT", "T").c_str()), -1, 0, 2), 0);
    sb2 type = 0;
    sb4 size = 0;
    // Describing needs only the parse above, with no execute. Position 4 is DATA_LENGTH and
    // position 8 is VIEW_NAME, counted from 1 in the select list of schemaQuery.
    ASSERT_EQ(odescr(&c->cda, 4, &size, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(type, NUMBER_TYPE);
    ASSERT_EQ(odescr(&c->cda, 8, &size, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(type, VARCHAR2_TYPE);
    EXPECT_EQ(size, 30);
}

TEST_F(CatalogTest, ViewsListTheirColumnsInOrderWithTheirText) {
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER(10,2) NOT NULL, B VARCHAR2(20), C DATE)"), 0);
    // The columns stand in another order than in the table, mixed with an expression and a
    // literal, so a listing copied from the table would not match.
    const char* body = "SELECT B, A * 2, 'k', A, C FROM T";
    ASSERT_EQ(c->run(std::string("CREATE VIEW V AS ") + body), 0);
    // The extra blanks show whether the view text is stored exactly as written; TEXT_LENGTH must
    // count them too.
    const char* spaced = "SELECT   A, B || 'x' FROM T WHERE A > 1";
    ASSERT_EQ(c->run(std::string("CREATE VIEW W (X, Y) AS ") + spaced), 0);
    // A plain column keeps its precision, scale and NOT NULL from the table. The computed A*2
    // loses all three and is named by its expression without blanks.
    EXPECT_EQ(columns("V"), (Rows{
                                {"B", "SCOTT", "VARCHAR2", "20", NUL, NUL, "Y", "V"},
                                {"A*2", "SCOTT", "NUMBER", "22", NUL, NUL, "Y", "V"},
                                {"'k'", "SCOTT", "CHAR", "1", NUL, NUL, "Y", "V"},
                                {"A", "SCOTT", "NUMBER", "22", "10", "2", "N", "V"},
                                {"C", "SCOTT", "DATE", "7", NUL, NUL, "Y", "V"},
                            }));
    // The names come from the view's column list, but X still carries the type of A. The
    // concatenation is listed with length 2000, not with the sum of its parts.
    EXPECT_EQ(columns("W"), (Rows{
                                {"X", "SCOTT", "NUMBER", "22", "10", "2", "N", "W"},
                                {"Y", "SCOTT", "VARCHAR2", "2000", NUL, NUL, "Y", "W"},
                            }));
    EXPECT_EQ(c->rows("SELECT VIEW_NAME, TEXT_LENGTH, TEXT FROM ALL_VIEWS WHERE OWNER = 'SCOTT' ORDER BY VIEW_NAME"),
              (Rows{{"V", std::to_string(std::strlen(body)), body},
                    {"W", std::to_string(std::strlen(spaced)), spaced}}));
    // A table has no view row in the outer join.
    EXPECT_EQ(columns("T")[0].back(), NUL);
    // Exact numbers read through a view keep their value and order.
    ASSERT_EQ(c->run("INSERT INTO T VALUES (10.5, 'b', NULL)"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (9.25, 'a', NULL)"), 0);
    // As text, 10.5 would sort before 9.25; this order proves that the view still compares
    // numbers.
    EXPECT_EQ(names("SELECT A FROM V ORDER BY A"), (std::vector<std::string>{"9.25", "10.5"}));
    ASSERT_EQ(c->run("DROP VIEW V"), 0);
    EXPECT_TRUE(columns("V").empty());
}

TEST_F(CatalogTest, AddedAndDroppedColumnsKeepTheOrder) {
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER(5), B VARCHAR2(5), C DATE)"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1, 'x', NULL)"), 0);
    // One index on the column that goes and one on a column that stays, to tell the two outcomes
    // apart below.
    ASSERT_EQ(c->run("CREATE INDEX TB ON T (B)"), 0);
    ASSERT_EQ(c->run("CREATE INDEX TA ON T (A)"), 0);
    // After this the order is A, B, C, D, E. Dropping B and then D closes both gaps, so E moves
    // from 5 to 4 and then to 3.
    ASSERT_EQ(c->run("ALTER TABLE T ADD (D NUMBER(6,2) NULL, E CHAR(2))"), 0);
    ASSERT_EQ(c->run("ALTER TABLE T DROP (B)"), 0);
    // The form without parentheses must work as well as the list form above.
    ASSERT_EQ(c->run("ALTER TABLE T DROP COLUMN D"), 0);
    EXPECT_EQ(names("SELECT COLUMN_NAME || ':' || COLUMN_ID FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'T' ORDER BY COLUMN_ID"),
              (std::vector<std::string>{"A:1", "C:2", "E:3"}));
    // The index on the dropped column went with it; the other stays.
    EXPECT_EQ(names("SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'INDEX' AND OWNER = 'SCOTT'"),
              (std::vector<std::string>{"TA"}));
    EXPECT_EQ(c->run("ALTER TABLE T DROP (NOSUCH)"), OCI7_INVALID_COLUMN);
    ASSERT_EQ(c->run("ALTER TABLE T ADD F NUMBER(4,1)"), 0);
    ASSERT_EQ(c->run("INSERT INTO T (A, F) VALUES (2, 1.25)"), 0);
    // The scale of 1 rounds the inserted 1.25 up to 1.3.
    EXPECT_EQ(c->value("SELECT F FROM T WHERE A = 2"), "1.3");
    ASSERT_EQ(c->run("CREATE TABLE ONE (A NUMBER)"), 0);
    // A table must keep at least one column, so dropping its only one is refused.
    EXPECT_EQ(c->run("ALTER TABLE ONE DROP (A)"), 12983);
}

TEST_F(CatalogTest, ObjectsOfEverySchemaWithNumbersAndStatus) {
    ASSERT_EQ(oci7test::createUser(server, "adams", "wood"), 0);
    {
        // The inner block ends this session before SCOTT logs on again.
        auto a = connect("adams", "wood");
        ASSERT_EQ(a->run("CREATE TABLE BOOKS (TITLE VARCHAR2(20))"), 0);
    }
    c = connect();  // sees the schema made since its logon
    ASSERT_EQ(c->run("CREATE TABLE EMP (ID NUMBER(5))"), 0);
    ASSERT_EQ(c->run("CREATE VIEW EMPV AS SELECT ID FROM EMP"), 0);
    ASSERT_EQ(c->run("CREATE UNIQUE INDEX EMPX ON EMP (ID)"), 0);
    // SYS is left out because its own catalog objects would be listed too. User and object names
    // come back in upper case although the user was created as adams.
    EXPECT_EQ(names("SELECT OWNER || '.' || OBJECT_NAME || ' ' || OBJECT_TYPE || ' ' || STATUS FROM ALL_OBJECTS "
                    "WHERE OWNER != 'SYS' ORDER BY OWNER, OBJECT_NAME"),
              (std::vector<std::string>{"ADAMS.BOOKS TABLE VALID", "SCOTT.EMP TABLE VALID", "SCOTT.EMPV VIEW VALID",
                                        "SCOTT.EMPX INDEX VALID"}));
    auto ids = names("SELECT OBJECT_ID FROM ALL_OBJECTS WHERE OWNER != 'SYS'");
    // A set drops duplicates, so four objects give four entries only if no number is shared, even
    // between two schemas.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u) << "numbers are unique in the server";
    EXPECT_EQ(names("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'SYS' AND OBJECT_NAME IN ('DUAL', 'ALL_TAB_COLUMNS')"),
              (std::vector<std::string>{"2"}));
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'ADAMS' AND TABLE_NAME = 'BOOKS'"), "1");
    // The catalog views describe themselves: ALL_OBJECTS is listed with its own 7 columns.
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE OWNER = 'SYS' AND TABLE_NAME = 'ALL_OBJECTS'"), "7");
    // The table list in the form programs write it.
    EXPECT_EQ(c->rows("SELECT ALL_OBJECTS.OBJECT_NAME name, ALL_OBJECTS.OWNER owner, 1 type FROM ALL_OBJECTS WHERE "
                      "((ALL_OBJECTS.OBJECT_NAME LIKE 'E%') AND (ALL_OBJECTS.OWNER LIKE '%')) AND "
                      "((ALL_OBJECTS.OBJECT_TYPE = 'TABLE') AND (ALL_OBJECTS.OWNER != 'SYS')) UNION SELECT "
                      "ALL_OBJECTS.OBJECT_NAME name, ALL_OBJECTS.OWNER owner, 4 type FROM ALL_OBJECTS WHERE "
                      "(ALL_OBJECTS.OBJECT_NAME LIKE 'E%') AND (ALL_OBJECTS.OBJECT_TYPE = 'VIEW') ORDER BY 1, 2"),
              (Rows{{"EMP", "SCOTT", "1"}, {"EMPV", "SCOTT", "4"}}));
    // Dropping the table must take its index and its column rows along, hence EMPX in the count
    // below. The view EMPV is not asked about.
    ASSERT_EQ(c->run("DROP TABLE EMP"), 0);
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OBJECT_NAME IN ('EMP', 'EMPX')"), "0");
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM ALL_TAB_COLUMNS WHERE TABLE_NAME = 'EMP'"), "0");
}
