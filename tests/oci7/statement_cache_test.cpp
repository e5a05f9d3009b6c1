// Statements written again with other literals run compiled once: every row still gets its own
// values, whatever else the statement binds and whichever cursor runs it.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

class StatementCacheTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        c = connect();
        // The columns give each test its limits: five digits in A, 38 digits and no decimals in B,
        // five characters in C.
        ASSERT_EQ(c->run("CREATE TABLE N (A NUMBER(5), B NUMBER(38,0), C VARCHAR2(5))"), 0);
    }
    // Sorted by A, so the results don't depend on the order of the inserts.
    Rows all() { return c->rows("SELECT A, B, C FROM N ORDER BY A"); }
    std::unique_ptr<Connection> c;
};

}  // namespace

TEST_F(StatementCacheTest, EachRowGetsItsOwnLiterals) {
    ASSERT_EQ(c->run("INSERT INTO N VALUES (1, 10, 'one')"), 0);
    ASSERT_EQ(c->run("INSERT INTO N VALUES (2, 20, 'two')"), 0);
    ASSERT_EQ(c->run("INSERT INTO N VALUES (3, 30, '')"), 0);  // '' is NULL, not a literal to bind
    // Thirty digits fit neither a 64-bit integer nor a double exactly, so the literal has to reach
    // the column as decimal digits. The next row does the same with a sign.
    ASSERT_EQ(c->run("INSERT INTO N VALUES (4, 123456789012345678901234567890, 'big')"), 0);
    ASSERT_EQ(c->run("INSERT INTO N VALUES (5, -123456789012345678901234567891, 'neg')"), 0);
    ASSERT_EQ(c->run("INSERT INTO N VALUES (6, 2.5, 'half')"), 0);  // rounded to the scale, as written
    // Two updates of one shape with a literal in SET and another in WHERE: mixing up the values of
    // the two runs would rename the wrong row.
    ASSERT_EQ(c->run("UPDATE N SET C = 'upd' WHERE A = 2"), 0);
    ASSERT_EQ(c->run("UPDATE N SET C = 'again' WHERE A = 1"), 0);
    EXPECT_EQ(all(), (Rows{{"1", "10", "again"},
                           {"2", "20", "upd"},
                           {"3", "30", std::nullopt},
                           {"4", "123456789012345678901234567890", "big"},
                           {"5", "-123456789012345678901234567891", "neg"},
                           {"6", "3", "half"}}));
    // The column's limits still hold for literals in a shape that has already run: seven
    // characters don't fit C, and six digits don't fit A.
    EXPECT_EQ(c->run("INSERT INTO N VALUES (7, 1, 'toolong')"), OCI7_VALUE_TOO_LARGE);
    EXPECT_EQ(c->run("INSERT INTO N VALUES (123456, 1, 'x')"), 1438);
}

TEST_F(StatementCacheTest, LiteralsAndPlaceholdersTogether) {
    for (int i = 1; i <= 3; ++i) {
        // The literals stand on both sides of :1, so the program's own bind must keep its place
        // among them. For i = 2 the row is 2, 200, 'c2'.
        std::string sql = "INSERT INTO N (A, B, C) VALUES (" + std::to_string(i) + ", :1, 'c" + std::to_string(i) + "')";
        ASSERT_EQ(oparse(&c->cda, T(sql.c_str()), -1, 1, 2), 0);
        // Bound by address, so it has to stay alive until the oexec in the same pass of the loop.
        int b = 100 * i;
        ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&b), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
        ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    }
    EXPECT_EQ(all(), (Rows{{"1", "100", "c1"}, {"2", "200", "c2"}, {"3", "300", "c3"}}));
}

TEST_F(StatementCacheTest, TwoCursorsAndDdlBetween) {
    Cda_Def other{};
    ASSERT_EQ(oopen(&other, &c->lda, nullptr, -1, -1, nullptr, -1), 0);
    // Two texts of one shape are parsed before either runs, then executed in the other order and
    // the first one twice. Each cursor must hold its own literals, or the rows would come out as
    // copies of the last text parsed.
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO N VALUES (1, 1, 'a')"), -1, 0, 2), 0);
    ASSERT_EQ(oparse(&other, T("INSERT INTO N VALUES (2, 2, 'b')"), -1, 0, 2), 0);
    ASSERT_EQ(oexec(&other), 0);
    ASSERT_EQ(oexec(&c->cda), 0);
    ASSERT_EQ(oexec(&c->cda), 0);
    EXPECT_EQ(all(), (Rows{{"1", "1", "a"}, {"1", "1", "a"}, {"2", "2", "b"}}));
    // The table made anew with other types: the statement follows it.
    ASSERT_EQ(oparse(&other, T("INSERT INTO N VALUES (3, 3, 'c')"), -1, 1, 2), 0);
    ASSERT_EQ(c->run("DROP TABLE N"), 0);
    ASSERT_EQ(c->run("CREATE TABLE N (A NUMBER(5), B VARCHAR2(5), C DATE)"), 0);
    // The third column is now a DATE, so 'c' is refused. A statement still compiled for the old
    // table would not have noticed.
    EXPECT_EQ(oexec(&other), OCI7_DATE_FORMAT_MISMATCH);
    ASSERT_EQ(c->run("INSERT INTO N VALUES (3, 'x', NULL)"), 0);
    // Only the later row is there: the failed execute left nothing behind.
    EXPECT_EQ(all(), (Rows{{"3", "x", std::nullopt}}));
    oclose(&other);
}

// Texts of one shape after the first are read without tokens: each must still give its own
// literals, and texts that only look alike must not share a statement.
TEST_F(StatementCacheTest, TextsOfOneShapeKeepTheirOwnLiterals) {
    // Each text tests one trap in reading literals: doubled quotes ('''q''' is 'q' with its
    // quotes), the empty string as NULL, exponents (1.5E1 is 15, .7E2 is 70), lower case, quoted
    // names, and quotes inside comments. In rows 11 and 12 the comment openers are themselves
    // text, so they must not hide the rest of the statement.
    const char* const statements[] = {
        "INSERT INTO N VALUES (1, 10, 'it''s')",
        "INSERT INTO N VALUES (2, 20, '''q''')",
        "INSERT INTO N VALUES (3, 30, '')",
        "INSERT INTO N VALUES (4, 40, 'x')",
        "INSERT INTO N VALUES (5, 123456789012345678901234567890, 'big')",
        "INSERT INTO N VALUES (6, 1.5E1, 'exp')",
        "insert into n values (7, .7E2, 'low')",
        "INSERT INTO \"N\" (\"A\", \"B\", \"C\") VALUES (8, 80, 'qn')",
        "INSERT INTO N VALUES (9, 90, 'c') -- 'comment'",
        "INSERT INTO N VALUES (10, 100, 'c') /* 'block' */",
        "INSERT INTO N (A, B, C) VALUES (11, :1, '--')",
        "INSERT INTO N (A, B, C) VALUES (12, :1, '/*')",
    };
    for (const char* sql : statements) {
        ASSERT_EQ(oparse(&c->cda, T(sql), -1, 1, 2), 0) << sql;
        int b = 7;
        // Only rows 11 and 12 have a placeholder, and both take 7 for B. The other texts are
        // executed with no bind at all.
        if (std::string(sql).find(":1") != std::string::npos) {
            ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&b), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
        }
        ASSERT_EQ(oexec(&c->cda), 0) << sql << ": " << message(c->cda.rc);
    }
    EXPECT_EQ(all(), (Rows{{"1", "10", "it's"},
                           {"2", "20", "'q'"},
                           {"3", "30", std::nullopt},
                           {"4", "40", "x"},
                           {"5", "123456789012345678901234567890", "big"},
                           {"6", "15", "exp"},
                           {"7", "70", "low"},
                           {"8", "80", "qn"},
                           {"9", "90", "c"},
                           {"10", "100", "c"},
                           {"11", "7", "--"},
                           {"12", "7", "/*"}}));
}
