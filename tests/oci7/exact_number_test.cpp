// Exact numbers: NUMBER(p,s) and NUMBER keep every digit, round to their scale, refuse values
// beyond their precision (ORA-01438) and compare, sort and index by value, whatever brings the
// value in (literals, binds, expressions) and whichever define reads it.
#include <sys/wait.h>
#include <unistd.h>

#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

using Column = std::vector<std::optional<std::string>>;

class ExactNumberTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        c = connect();
        ASSERT_EQ(ocon(&c->lda), 0);  // autocommit, so that the direct queries see each statement
    }
    // What the schema file holds, as text.
    Column stored(const std::string& sql) {
        // Reads around the OCI calls under test, so a value wrongly stored can be told from one
        // wrongly fetched. A NULL comes back as nullopt. A failed query is reported and the rows,
        // if there are some, are still returned.
        oci7test::QueryResult r = oci7test::query(server, "scott", sql);
        EXPECT_EQ(r.rc, 0) << r.error;
        Column out;
        for (const auto& row : r.rows) out.push_back(row.at(0));
        return out;
    }
    // The rows of a query, first column, through SQLT_STR.
    Column fetched(const std::string& sql) {
        Column out;
        for (const auto& row : c->rows(sql)) out.push_back(row.at(0));
        return out;
    }
    std::unique_ptr<Connection> c;
};

const char* const k38Digits = "12345678901234567890123456789012345678";

TEST_F(ExactNumberTest, EveryDigitIsKeptAndReadBack) {
    ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(2), N NUMBER(38,2), I NUMBER(38), X NUMBER, S NUMBER(20,18))"), 0);
    // 1E125 is written back without an exponent, as a 1 and 125 zeros. The next power of ten is
    // refused in a later test.
    const std::string e125 = "1" + std::string(125, '0');
    struct Case {
        const char* column;
        std::string literal;
        std::string kept;
    } cases[] = {
        {"N", "123456789012345678901234567890.25", "123456789012345678901234567890.25"},
        {"N", "-123456789012345678901234567890.25", "-123456789012345678901234567890.25"},
        {"N", "999999999999999999999999999999999999.99", "999999999999999999999999999999999999.99"},
        {"I", k38Digits, k38Digits},
        {"I", "-99999999999999999999999999999999999999", "-99999999999999999999999999999999999999"},
        {"X", k38Digits, k38Digits},
        {"X", "-.00000000000000000000000000000000000001", "-.00000000000000000000000000000000000001"},
        {"X", "1234567890.0987654321", "1234567890.0987654321"},
        {"X", "0.5", ".5"},
        {"X", "1E125", e125},
        {"S", "-1.234567890123456789", "-1.234567890123456789"},
    };
    // The index of the case is its key K, so each row can be read alone. K is NUMBER(2), so more
    // than 100 cases would need a wider column.
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& x = cases[k];
        SCOPED_TRACE(x.literal);
        ASSERT_EQ(c->run("INSERT INTO T (K, " + std::string(x.column) + ") VALUES (" + std::to_string(k) + ", " +
                         x.literal + ")"),
                  0)
            << message(c->cda.rc);
        std::string where = " FROM T WHERE K = " + std::to_string(k);
        EXPECT_EQ(stored(std::string("SELECT ") + x.column + where), Column{x.kept});
        EXPECT_EQ(fetched(std::string("SELECT ") + x.column + where), Column{x.kept});
        // The same value bound as text reads back equal, and finds the row.
        ASSERT_EQ(oparse(&c->cda, T(("SELECT K FROM T WHERE " + std::string(x.column) + " = :1").c_str()), -1, 0, 2), 0);
        // A copy is bound because the bind takes a pointer to writable bytes. It has to live until
        // oexfet, which reads it through that pointer. Length -1 goes with SQLT_STR, where the
        // terminating zero marks the end.
        std::string bound = x.literal;
        ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(bound.data()), -1, SQLT_STR, -1, nullptr, nullptr, -1, -1), 0);
        // Starts at -1, which is no key of the table, so a fetch that writes nothing cannot pass
        // for case 0.
        int key = -1;
        sb2 ind = 0;
        ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(&key), 4, SQLT_INT, -1, &ind, nullptr, -1, -1, nullptr,
                         nullptr),
                  0);
        EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), 0) << message(c->cda.rc);
        EXPECT_EQ(key, static_cast<int>(k));
    }
}

TEST_F(ExactNumberTest, ValuesAreRoundedHalfAwayFromZeroToTheScale) {
    ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(3), P NUMBER(10,2), Z NUMBER(5), H NUMBER(5,-2), F NUMBER(3,5), "
                     "X NUMBER, W NUMBER(38,0))"),
              0);
    // Where the scale exceeds the precision, as in NUMBER(3,5), digits are counted in units of the
    // fifth place: .000995 becomes .00100, which is 100 units and fits three digits, and reads
    // back as .001. With scale -2 the unit is a hundred, so 12350 gives 12400 and -49 gives 0
    // without a sign.
    struct Case {
        const char* column;
        const char* value;
        const char* kept;
    } cases[] = {
        {"P", "12.345", "12.35"},   {"P", "-12.345", "-12.35"},  {"P", "0.005", ".01"},   {"P", "-0.005", "-.01"},
        {"P", "0.0049", "0"},       {"P", "12.3", "12.3"},       {"P", "7", "7"},         {"P", "1.999", "2"},
        {"P", "'  12.345 '", "12.35"}, {"P", "1.2345e1", "12.35"}, {"P", "-0", "0"},
        {"Z", "12.5", "13"},        {"Z", "-12.5", "-13"},       {"Z", "12.4999", "12"},
        {"Z", "'99999.4'", "99999"}, {"H", "12345", "12300"},    {"H", "12350", "12400"}, {"H", "-49", "0"},
        {"F", ".000123456", ".00012"}, {"F", ".000995", ".001"},
        {"X", "123456789012345678901234567890123456789", "123456789012345678901234567890123456790"},
        {"X", "1E-131", "0"},       {"W", "2.5", "3"},           {"W", "-2.5", "-3"},
        {"W", "12.49999999999999999999", "12"},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& x = cases[k];
        SCOPED_TRACE(std::string(x.column) + " " + x.value);
        ASSERT_EQ(c->run("INSERT INTO T (K, " + std::string(x.column) + ") VALUES (" + std::to_string(k) + ", " +
                         x.value + ")"),
                  0)
            << message(c->cda.rc);
        EXPECT_EQ(stored(std::string("SELECT ") + x.column + " FROM T WHERE K = " + std::to_string(k)), Column{x.kept});
    }
}

TEST_F(ExactNumberTest, ValuesBeyondThePrecisionAreRefusedAndNothingIsStored) {
    ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(3), Z NUMBER(5), P NUMBER(5,2), F NUMBER(3,5), X NUMBER)"), 0);
    // Z, P and F hold the largest values their columns allow. The row must survive each refused
    // statement below, and it gives the updates and the INSERT from a query something that
    // overflows.
    ASSERT_EQ(c->run("INSERT INTO T (K, Z, P, F, X) VALUES (1, 99999, 999.99, .00999, 1)"), 0);
    // The check comes after rounding: 99999.5 becomes 100000, six digits for NUMBER(5), and
    // 999.995 becomes 1000.00, six digits for NUMBER(5,2). In F, .01 is 1000 units of the fifth
    // place, one digit too many. The UPDATE of P and Z must leave Z alone as well, though 5 would
    // fit.
    struct Case {
        const char* sql;
        int rc;
    } cases[] = {
        {"INSERT INTO T (K, Z) VALUES (2, 123456)", OCI7_PRECISION_EXCEEDED},
        {"INSERT INTO T (K, Z) VALUES (2, 99999.5)", OCI7_PRECISION_EXCEEDED},
        {"INSERT INTO T (K, Z) VALUES (2, -100000)", OCI7_PRECISION_EXCEEDED},
        {"INSERT INTO T (K, P) VALUES (2, 999.995)", OCI7_PRECISION_EXCEEDED},
        {"INSERT INTO T (K, P) VALUES (2, '-1000')", OCI7_PRECISION_EXCEEDED},
        {"INSERT INTO T (K, F) VALUES (2, .01)", OCI7_PRECISION_EXCEEDED},
        {"INSERT INTO T (K, X) VALUES (2, 1E126)", OCI7_NUMERIC_OVERFLOW},
        {"INSERT INTO T (K, X) VALUES (2, 'twelve')", OCI7_INVALID_NUMBER},
        {"UPDATE T SET Z = Z + 1", OCI7_PRECISION_EXCEEDED},
        {"UPDATE T SET P = P * 10, Z = 5", OCI7_PRECISION_EXCEEDED},
        {"INSERT INTO T (K, P) SELECT 3, Z FROM T", OCI7_PRECISION_EXCEEDED},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(x.sql);
        EXPECT_EQ(c->run(x.sql), x.rc);
        EXPECT_EQ(c->cda.rc, x.rc);
        EXPECT_EQ(stored("SELECT K || ' ' || Z || ' ' || P || ' ' || F || ' ' || X FROM T ORDER BY K"),
                  Column{"1 99999 999.99 .00999 1"});
    }
    EXPECT_EQ(message(OCI7_PRECISION_EXCEEDED), "ORA-01438: value larger than specified precision allows for this column");
    // A bound value is checked the same way.
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T (K, Z) VALUES (4, :1)"), -1, 0, 2), 0);
    double big = 1e10;
    ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&big), 8, SQLT_FLT, -1, nullptr, nullptr, -1, -1), 0);
    EXPECT_EQ(oexec(&c->cda), OCI7_PRECISION_EXCEEDED);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM T"), Column{"1"});
}

TEST_F(ExactNumberTest, ComparisonOrderAndGroupsGoByValue) {
    ASSERT_EQ(c->run("CREATE TABLE T (N NUMBER(10,2), X NUMBER)"), 0);
    // Chosen so that an order by text would be wrong: as text, 9 comes after 100 and -100.01 after
    // -10. 1.5 and 1.50 are two rows with one value, which the counts below rely on.
    const char* values[] = {"10", "9", "-10", "-9", "1.5", "1.50", "100", ".5", "-.5", "0", "99.99", "-100.01"};
    for (const char* v : values) ASSERT_EQ(c->run(std::string("INSERT INTO T VALUES (") + v + ", " + v + ")"), 0);
    const Column ordered{"-100.01", "-10", "-9", "-.5", "0", ".5", "1.5", "1.5", "9", "10", "99.99", "100"};
    EXPECT_EQ(fetched("SELECT N FROM T ORDER BY N"), ordered);
    EXPECT_EQ(fetched("SELECT X FROM T ORDER BY X"), ordered);
    EXPECT_EQ(fetched("SELECT N FROM T ORDER BY N DESC").front(), "100");
    // The counts are taken over the twelve rows. BETWEEN -9.5 AND 1.5 finds -9, -.5, 0, .5 and
    // both rows of 1.5, hence 6; N > 9 finds 10, 99.99 and 100, hence 3. N = X matches all twelve
    // although the two columns are declared differently.
    struct Case {
        const char* where;
        const char* count;
    } cases[] = {
        {"N = 1.50", "2"},       {"N = '1.5'", "2"},     {"N = 1.5", "2"},       {"N > 9", "3"},
        {"N < -9", "2"},         {"N >= -9", "10"},      {"N BETWEEN -9.5 AND 1.5", "6"},
        {"N IN (9, 10.0, -.5)", "3"}, {"N = X", "12"},   {"N > X", "0"},         {"X <= 1E1", "10"},
        {"N <> 0", "11"},        {"-N > 9", "2"},
    };
    for (const Case& x : cases)
        EXPECT_EQ(c->value(std::string("SELECT COUNT(*) FROM T WHERE ") + x.where), x.count) << x.where;
    EXPECT_EQ(c->value("SELECT MIN(N) FROM T"), "-100.01");
    EXPECT_EQ(c->value("SELECT MAX(X) FROM T"), "100");
    EXPECT_EQ(c->value("SELECT COUNT(DISTINCT N) FROM T"), "11");
    EXPECT_EQ(fetched("SELECT COUNT(*) FROM T GROUP BY N HAVING COUNT(*) > 1"), Column{"2"});
    // An index orders and finds by value as well, and a unique one takes 1.5 and 1.50 as one.
    ASSERT_EQ(c->run("CREATE INDEX TN ON T (N)"), 0);
    // A range is asked for again now that an index can serve it; entries ordered as text would
    // begin the range at the wrong place.
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM T WHERE N > 9.5"), "3");
    EXPECT_EQ(fetched("SELECT N FROM T WHERE N > -1 ORDER BY N"), (Column{"-.5", "0", ".5", "1.5", "1.5", "9", "10", "99.99", "100"}));
    ASSERT_EQ(c->run("CREATE TABLE U (N NUMBER(10,2) PRIMARY KEY)"), 0);
    ASSERT_EQ(c->run("INSERT INTO U VALUES (1.5)"), 0);
    EXPECT_EQ(c->run("INSERT INTO U VALUES ('1.50')"), OCI7_UNIQUE_VIOLATED);
    EXPECT_EQ(c->run("INSERT INTO U VALUES (1.499)"), OCI7_UNIQUE_VIOLATED);  // rounds to 1.5
}

TEST_F(ExactNumberTest, ExpressionsAreRoundedAndCheckedWhenStored) {
    ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(3), N NUMBER(10,2), B NUMBER(38,2))"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1, 10.25, 123456789012345678901234567890.25)"), 0);
    // One row is carried through three updates, each starting from what the last one stored: 10.25
    // + 1 is 11.25, a third of that is exactly 3.75, and times -1.001 gives -3.75375, which two
    // places round to -3.75.
    ASSERT_EQ(c->run("UPDATE T SET N = N + 1"), 0);
    EXPECT_EQ(stored("SELECT N FROM T"), Column{"11.25"});
    ASSERT_EQ(c->run("UPDATE T SET N = N / 3"), 0);
    EXPECT_EQ(stored("SELECT N FROM T"), Column{"3.75"});
    ASSERT_EQ(c->run("UPDATE T SET N = N * -1.001"), 0);
    EXPECT_EQ(stored("SELECT N FROM T"), Column{"-3.75"});
    // Copies keep every digit; NULL stays NULL.
    ASSERT_EQ(c->run("CREATE TABLE U (K NUMBER(3), B NUMBER(38,2), N NUMBER(10,1))"), 0);
    // N goes from two places to one on the way, so -3.75 becomes -3.8 by the rule of the target
    // column, while B has the same type on both sides.
    ASSERT_EQ(c->run("INSERT INTO U SELECT K, B, N FROM T"), 0);
    ASSERT_EQ(c->run("INSERT INTO U (K, B, N) VALUES (2, NULL, NULL)"), 0);
    EXPECT_EQ(stored("SELECT B FROM U ORDER BY K"), (Column{"123456789012345678901234567890.25", std::nullopt}));
    EXPECT_EQ(stored("SELECT N FROM U ORDER BY K"), (Column{"-3.8", std::nullopt}));
    EXPECT_EQ(fetched("SELECT B FROM U WHERE B = (SELECT MAX(B) FROM T)"), Column{"123456789012345678901234567890.25"});
    // CAST and TO_NUMBER are exact too; TO_CHAR writes the server's text.
    EXPECT_EQ(c->value("SELECT CAST(B AS NUMBER(38,1)) FROM T"), "123456789012345678901234567890.3");
    EXPECT_EQ(c->value("SELECT CAST(2.45 AS NUMBER(3,1)) FROM DUAL"), "2.5");
    EXPECT_EQ(c->value("SELECT TO_NUMBER('-123456789012345678901234567890.25') FROM DUAL"),
              "-123456789012345678901234567890.25");
    EXPECT_EQ(c->value("SELECT TO_CHAR(B) FROM T"), "123456789012345678901234567890.25");
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM DUAL WHERE TO_NUMBER('2') < 3"), "1");
    // A CAST beyond its precision fails in a query too: 1000 has four digits for NUMBER(3). The
    // code comes back through rc, since rows() returns the rows.
    sword rc = 0;
    c->rows("SELECT CAST(1000 AS NUMBER(3)) FROM DUAL", &rc);
    EXPECT_EQ(rc, OCI7_PRECISION_EXCEEDED);
    // A column added with a default gives the rows there are what it keeps of the default.
    ASSERT_EQ(c->run("ALTER TABLE U ADD D NUMBER(5,1) DEFAULT 2.25"), 0);
    EXPECT_EQ(stored("SELECT D FROM U ORDER BY K"), (Column{"2.3", "2.3"}));
    // This row names no D, so the default is taken at the insert, and must be rounded just as it
    // was for the rows already there.
    ASSERT_EQ(c->run("INSERT INTO U (K) VALUES (3)"), 0);
    EXPECT_EQ(stored("SELECT D FROM U WHERE K = 3"), Column{"2.3"});
}

// However an INSERT names its table, its columns and its rows, what is stored is what the column
// keeps of each value.
TEST_F(ExactNumberTest, EveryFormOfInsertStoresWhatTheColumnKeeps) {
    ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(3), N NUMBER(5,1), Z NUMBER(4), S VARCHAR2(10))"), 0);
    // SRC keeps V as a plain NUMBER, so 2.25 stays unrounded there and the rounding in the cases
    // comes from T alone. Its K is 0, so K + 1 gives the key 1 that the check looks for.
    ASSERT_EQ(c->run("CREATE TABLE SRC (K NUMBER, V NUMBER)"), 0);
    ASSERT_EQ(c->run("INSERT INTO SRC VALUES (0, 2.25)"), 0);
    ASSERT_EQ(c->run("CREATE SYNONYM TS FOR T"), 0);
    // Expressions are worked out first and rounded once: V * 2 is 4.5, kept whole in N and rounded
    // to 5 in Z, while rounding V to 2.3 first would give 4.6. The second case lists the columns
    // in another order than the table's, so each value has to meet the type of the column it is
    // named for.
    struct Case {
        const char* sql;
        const char* kept;  // N || ' ' || Z of row K = 1
    } cases[] = {
        {"INSERT INTO T VALUES (1, 2.25, 2.5, 'a')", "2.3 3"},
        {"INSERT INTO T (Z, K, N) VALUES (-2.5, 1, -2.25)", "-2.3 -3"},
        {"INSERT INTO SCOTT.T (K, N, Z) VALUES (1, 1 + 1.25, 1.5 * 3)", "2.3 5"},
        {"INSERT INTO TS (K, N, Z) VALUES (1, 2.25, 2.5)", "2.3 3"},
        {"INSERT INTO T (K, N, Z) SELECT K + 1, V, V FROM SRC", "2.3 2"},
        {"INSERT INTO T (K, N, Z) (SELECT K + 1, V * 2, V * 2 FROM SRC)", "4.5 5"},
        {"INSERT INTO T SELECT K + 1, -V, -V, 'b' FROM SRC", "-2.3 -2"},
        {"INSERT INTO TS (K, N, Z) SELECT 1, NVL(NULL, V), V + 0.25 FROM SRC WHERE K = 0", "2.3 3"},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(x.sql);
        // Emptied for each case, since T has no primary key that would keep a second row K = 1
        // out.
        ASSERT_EQ(c->run("DELETE FROM T"), 0);
        ASSERT_EQ(c->run(x.sql), 0) << message(c->cda.rc);
        EXPECT_EQ(stored("SELECT N || ' ' || Z FROM T WHERE K = 1"), Column{x.kept});
    }
    // Forms the server does not take are refused, and store nothing.
    ASSERT_EQ(c->run("DELETE FROM T"), 0);
    const struct {
        const char* sql;
        sword rc;
    } refused[] = {
        {"INSERT OR REPLACE INTO T (K, N) VALUES (1, 2.25)", 925},
        {"INSERT INTO T (K, N) VALUES (1, 2.25), (2, 3.25)", OCI7_NOT_PROPERLY_ENDED},
        {"INSERT INTO T DEFAULT VALUES", 926},
        {"INSERT INTO T (K, N) WITH X AS (SELECT 2.25 V FROM DUAL) SELECT 1, V FROM X", 926},
    };
    for (const auto& x : refused) {
        SCOPED_TRACE(x.sql);
        EXPECT_EQ(c->run(x.sql), x.rc);
        EXPECT_EQ(stored("SELECT COUNT(*) FROM T"), Column{"0"});
    }
    EXPECT_EQ(message(925), "ORA-00925: missing INTO keyword");
    EXPECT_EQ(message(926), "ORA-00926: missing VALUES keyword");
    // A query of the wrong width is refused as before, and one beyond the precision too.
    EXPECT_EQ(c->run("INSERT INTO T (K, N) SELECT K FROM SRC"), 947);
    // 2.25 * 10000 is 22500, five digits for NUMBER(4). The key 9 is used by no other statement
    // here, so the count below speaks for this one.
    EXPECT_EQ(c->run("INSERT INTO T (K, Z) SELECT 9, V * 10000 FROM SRC"), OCI7_PRECISION_EXCEEDED);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM T WHERE K = 9"), Column{"0"});
}

// A statement written for a table whose columns then change (in another session) stores what the
// new columns keep: it is translated again, whether the session kept it or a cursor holds it.
TEST_F(ExactNumberTest, AStatementOfATableRedefinedMeanwhileFollowsTheNewColumns) {
    ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(3), N NUMBER(5))"), 0);
    // The table is redefined through this second connection, so the DDL does not pass through the
    // calls of the first.
    auto other = connect();
    ASSERT_EQ(ocon(&other->lda), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1, 2.25)"), 0);
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (:1, 2.25)"), -1, 0, 2), 0);
    // key is bound once, by address. Later executes get new values by setting it, without another
    // parse or bind, which is what keeps the old statement in use.
    int key = 2;
    ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&key), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    EXPECT_EQ(stored("SELECT N FROM T ORDER BY K"), (Column{"2", "2"}));

    // Dropping the table takes rows 1 and 2 with it, so the final check sees rows 3 and 4 alone.
    // Both must hold 2.25, where NUMBER(5) would have kept 2.
    ASSERT_EQ(other->run("DROP TABLE T"), 0);
    ASSERT_EQ(other->run("CREATE TABLE T (K NUMBER(3), N NUMBER(5,2))"), 0);
    key = 3;
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    auto again = connect();
    ASSERT_EQ(ocon(&again->lda), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (4, 2.25)"), 0) << message(c->cda.rc);
    EXPECT_EQ(stored("SELECT N FROM T ORDER BY K"), (Column{"2.25", "2.25"}));
}

// The same when another process redefines the table, in either commit mode: the file's schema
// version tells the session what its own count of DDL cannot.
TEST_F(ExactNumberTest, AStatementOfATableRedefinedByAnotherProcessFollowsTheNewColumns) {
    // Both turns use the same connection, so each has to leave it with autocommit on and without
    // T.
    for (bool autocommit : {true, false}) {
        SCOPED_TRACE(autocommit ? "autocommit" : "one transaction");
        ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(3), N NUMBER(5))"), 0);
        if (!autocommit) {
            ASSERT_EQ(ocof(&c->lda), 0);
        }
        ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (:1, 2.25)"), -1, 0, 2), 0);
        int key = 1;
        ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&key), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
        ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
        if (!autocommit) {
            // The transaction is ended before the fork, so the DROP TABLE of the child meets no
            // open work of this session.
            ASSERT_EQ(ocom(&c->lda), 0);
        }

        // The child opens its own connection and does not use the one it inherited. It gathers its
        // outcome in a bool, because a failed ASSERT would return from the test and let the child
        // run on through the rest of the test program.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto other = connect();
            const bool done = ocon(&other->lda) == 0 && other->run("DROP TABLE T") == 0 &&
                              other->run("CREATE TABLE T (K NUMBER(3), N NUMBER(5,2))") == 0;
            // _exit skips exit handlers and destructors, which would otherwise act in the child on
            // what it inherited from the parent, such as the open connection c. The exit status
            // carries the result.
            _exit(done ? 0 : 1);
        }
        int status = 0;
        // Waiting here fixes the order: the new table is in place before the old cursor runs
        // again.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        for (key = 2; key <= 3; ++key) ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
        if (!autocommit) {
            ASSERT_EQ(ocom(&c->lda), 0);
        }
        EXPECT_EQ(stored("SELECT N FROM T ORDER BY K"), (Column{"2.25", "2.25"}));
        ASSERT_EQ(ocon(&c->lda), 0);
        ASSERT_EQ(c->run("DROP TABLE T"), 0);
    }
}

TEST_F(ExactNumberTest, BoundNumbersTextsAndDecimals) {
    ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(3), N NUMBER(10,2), Z NUMBER(5), B NUMBER(38,4))"), 0);
    int k = 0;
    int whole = 42;
    double real = 12.345;
    char text[] = "-12.345";
    // 34 digits before the point and 4 after it, all 38 that NUMBER(38,4) can hold.
    char decimal[] = "1234567890123456789012345678901234.5678";
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (:1, :2, :3, :4)"), -1, 0, 2), 0);
    // One value is bound to both N and Z, so each turn shows it kept with two places and with
    // none: 12.345 gives 12.35 and 12. The SQLT_CHR case gives its size as 7, the length of
    // -12.345 without the terminator, where SQLT_STR takes -1.
    struct Case {
        sword type;
        void* value;
        sword size;
        const char* n;
    } cases[] = {
        {SQLT_INT, &whole, 4, "42"},
        {SQLT_FLT, &real, 8, "12.35"},
        {SQLT_STR, text, -1, "-12.35"},
        {SQLT_CHR, text, 7, "-12.35"},
    };
    for (const Case& x : cases) {
        ++k;
        ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&k), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
        ASSERT_EQ(obndrn(&c->cda, 2, static_cast<ub1*>(x.value), x.size, x.type, -1, nullptr, nullptr, -1, -1), 0);
        ASSERT_EQ(obndrn(&c->cda, 3, static_cast<ub1*>(x.value), x.size, x.type, -1, nullptr, nullptr, -1, -1), 0);
        ASSERT_EQ(obndrn(&c->cda, 4, reinterpret_cast<ub1*>(decimal), -1, SQLT_STR, -1, nullptr, nullptr, -1, -1), 0);
        ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
        EXPECT_EQ(stored("SELECT N FROM T WHERE K = " + std::to_string(k)), Column{x.n});
    }
    EXPECT_EQ(stored("SELECT Z FROM T ORDER BY K"), (Column{"42", "12", "-12", "-12"}));
    EXPECT_EQ(stored("SELECT DISTINCT B FROM T"), Column{decimal});
    EXPECT_EQ(stored("SELECT typeof(Z) FROM T WHERE K = 1"), Column{"integer"});
    // Only position 2 is bound again; the other three keep their buffers from the last turn.
    char word[] = "many";
    ASSERT_EQ(obndrn(&c->cda, 2, reinterpret_cast<ub1*>(word), -1, SQLT_STR, -1, nullptr, nullptr, -1, -1), 0);
    EXPECT_EQ(oexec(&c->cda), OCI7_INVALID_NUMBER);
}

// Every define the libraries use reads the exact value: text as stored, integers rounded from
// all digits (too large: ORA-01455, never wrapped), doubles nearest, NULL by its indicator.
TEST_F(ExactNumberTest, EveryDefineReadsTheExactValue) {
    ASSERT_EQ(c->run("CREATE TABLE T (K NUMBER(3), N NUMBER(38,2))"), 0);
    // The last value has 38 digits, a sign and a point. These 40 characters set the buffer sizes
    // below: 41 for SQLT_STR with its terminator, 40 for SQLT_CHR without one.
    const char* values[] = {"2.5", "-2.5", "12.35", "2147483647.49", "-123456789012345678901234567890123456.78"};
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(c->run("INSERT INTO T VALUES (" + std::to_string(k) + ", " + values[k] + ")"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (5, NULL)"), 0);
    ASSERT_EQ(oparse(&c->cda, T("SELECT N, N, N, N FROM T ORDER BY K"), -1, 0, 2), 0);
    char str[41];
    char chr[40];
    int integer = 0;
    double real = 0;
    sb2 ind[4];
    ub2 len[4];
    ub2 code[4];
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(str), 41, SQLT_STR, -1, &ind[0], nullptr, -1, -1, &len[0], &code[0]), 0);
    ASSERT_EQ(odefin(&c->cda, 2, reinterpret_cast<ub1*>(chr), 40, SQLT_CHR, -1, &ind[1], nullptr, -1, -1, &len[1], &code[1]), 0);
    ASSERT_EQ(odefin(&c->cda, 3, reinterpret_cast<ub1*>(&integer), 4, SQLT_INT, -1, &ind[2], nullptr, -1, -1, &len[2], &code[2]), 0);
    ASSERT_EQ(odefin(&c->cda, 4, reinterpret_cast<ub1*>(&real), 8, SQLT_FLT, -1, &ind[3], nullptr, -1, -1, &len[3], &code[3]), 0);
    // Integers are rounded before the range is checked: 2147483647.49 becomes the largest int and
    // fits. There are four entries because the fetch of the fifth row fails.
    const int integers[] = {3, -3, 12, 2147483647};
    const double reals[] = {2.5, -2.5, 12.35, 2147483647.49};
    ASSERT_EQ(oexec(&c->cda), 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(values[k]);
        ASSERT_EQ(ofetch(&c->cda), 0) << message(c->cda.rc);
        EXPECT_STREQ(str, values[k]);
        EXPECT_EQ(std::string(chr, len[1]), values[k]);
        EXPECT_EQ(integer, integers[k]);
        EXPECT_EQ(real, reals[k]);
    }
    // The fifth row has 36 digits before the point, so the int define fails the fetch although the
    // text defines have room for the value.
    EXPECT_EQ(ofetch(&c->cda), OCI7_INTEGER_OVERFLOW);
    // 38 digits with sign and point do not fit 40 bytes and a terminator: the cut is reported.
    ASSERT_EQ(oparse(&c->cda, T("SELECT N FROM T WHERE K = 4"), -1, 0, 2), 0);
    char element[40];
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(element), 40, SQLT_STR, -1, &ind[0], nullptr, -1, -1, &len[0],
                     &code[0]),
              0);
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), OCI7_TRUNCATED);
    // The indicator gives the length of the whole value, 40, and not the 39 characters that fit
    // before the terminator.
    EXPECT_EQ(ind[0], 40);
    EXPECT_EQ(code[0], OCI7_TRUNCATED);
    ASSERT_EQ(oparse(&c->cda, T("SELECT N FROM T WHERE K = 5"), -1, 0, 2), 0);
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(&real), 8, SQLT_FLT, -1, &ind[0], nullptr, -1, -1, &len[0],
                     &code[0]),
              0);
    // A NULL is no error here because the define has an indicator to report it.
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), 0);
    EXPECT_EQ(ind[0], -1);
}

TEST_F(ExactNumberTest, FloatStaysBinaryFloatingPoint) {
    ASSERT_EQ(c->run("CREATE TABLE T (F FLOAT, R REAL, D DOUBLE PRECISION)"), 0);
    // 1E300 is far beyond what NUMBER takes, where 1E126 is already refused, so D has to hold it
    // in another form.
    ASSERT_EQ(c->run("INSERT INTO T VALUES (0.1, 1.5, 1E300)"), 0);
    EXPECT_EQ(stored("SELECT typeof(F) || typeof(R) || typeof(D) FROM T"), Column{"realrealreal"});
    // The column and the literal must become the same double for this to find the row. The text is
    // the short 0.1 and not the long expansion of its binary value.
    EXPECT_EQ(stored("SELECT F FROM T WHERE F = 0.1"), Column{"0.1"});
}

}  // namespace
