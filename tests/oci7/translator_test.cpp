// The server's SQL forms, run end to end on a small fixture, one table row per form.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

// Rows as "a|b;c|d", NULL as "~".
std::string flatten(const std::vector<std::vector<std::optional<std::string>>>& rows) {
    // A comparison against one string needs a fixed shape: two rows of one column come out as
    // "10;20". An empty result gives an empty string, so a query that finds nothing compares equal
    // to "".
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The separator goes before a row rather than after it, which leaves no trailing ';' to be
        // written into the expected strings.
        if (r) out += ';';
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (c) out += '|';
            // A NULL must differ from an empty value, which would add no characters at all, hence
            // the "~".
            out += rows[r][c] ? *rows[r][c] : "~";
        }
    }
    return out;
}

// Googletest runs SetUp before each test of this fixture, so a test may create, drop or
// reconfigure things as long as it works from the same starting rows.
class TranslatorTest : public ServerTest {
protected:
    void SetUp() override {
        // The base class must be set up first, because connect() needs what it prepares.
        ServerTest::SetUp();
        c = connect();
        // The rows are picked for their gaps. NOBODY has no department and SALES has no employee,
        // so an outer join has an unmatched row in either direction. SMITH's date has a time of
        // day and KING's has none. Only KING earns over 1000, so RICH holds one row.
        const char* setup[] = {
            "CREATE TABLE DEPT (DEPTNO NUMBER(2), DNAME VARCHAR2(14), LOC VARCHAR2(13))",
            "CREATE TABLE EMP (ENAME VARCHAR2(10), DEPTNO NUMBER(2), SAL NUMBER(7,2), HIRED DATE, \"Mixed\" VARCHAR2(5))",
            "INSERT INTO DEPT VALUES (10, 'ACCOUNTING', 'NEW YORK')",
            "INSERT INTO DEPT VALUES (20, 'RESEARCH', 'DALLAS')",
            "INSERT INTO DEPT VALUES (30, 'SALES', 'CHICAGO')",
            "INSERT INTO EMP VALUES ('KING', 10, 5000, TO_DATE('1981/11/17', 'YYYY/MM/DD'), 'k')",
            "INSERT INTO EMP VALUES ('SMITH', 20, 800, TO_DATE('1980/12/17 08:30:00', 'YYYY/MM/DD HH24:MI:SS'), 's')",
            "INSERT INTO EMP VALUES ('NOBODY', NULL, 100, NULL, NULL)",
            "CREATE VIEW RICH AS SELECT ENAME, SAL FROM EMP WHERE SAL > 1000",
        };
        // Order counts here: tables, then rows, then the view over them. ASSERT stops at the first
        // failure, so a test never starts on half a fixture.
        for (const char* sql : setup) ASSERT_EQ(c->run(sql), 0) << sql << ": " << message(c->cda.rc);
        // The commit ends the setup's transaction, leaving the test to begin its own.
        ASSERT_EQ(ocom(&c->lda), 0);
    }
    std::unique_ptr<Connection> c;
};

}  // namespace

// Each form is traced by hand from the fixture. With the mark on LOC, the DALLAS test belongs to
// the join: KING stays with a NULL department, while NOBODY is dropped by the unmarked SAL > 500,
// having only 100. In the same way 7 / 2 * 2 must give 7, where integer division would give 6, and
// 800 / 64 gives 12.5.
TEST_F(TranslatorTest, FormsTable) {
    struct Row {
        const char* sql;
        // Expected text in the notation of flatten. Forms that return several distinct rows carry
        // an ORDER BY, since SQL promises no order without one.
        const char* rows;
    } forms[] = {
        // Outer joins, both marks, as the core writes them and plain.
        {"SELECT E.ENAME, D.DNAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO (+) ORDER BY 1",
         "KING|ACCOUNTING;NOBODY|~;SMITH|RESEARCH"},
        {"SELECT DEPT.DNAME, EMP.ENAME FROM DEPT, EMP WHERE (EMP.DEPTNO (+) = DEPT.DEPTNO) ORDER BY 1",
         "ACCOUNTING|KING;RESEARCH|SMITH;SALES|~"},
        {"SELECT EMP.ENAME, DEPT.DNAME FROM EMP, DEPT WHERE (EMP.DEPTNO = DEPT.DEPTNO (+)) AND ((EMP.SAL > 500) AND "
         "(DEPT.LOC (+) = 'DALLAS')) ORDER BY 1",
         "KING|~;SMITH|RESEARCH"},
        {"SELECT COUNT(*) FROM (SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO (+))", "3"},
        // Set operators.
        {"SELECT DEPTNO FROM DEPT MINUS SELECT DEPTNO FROM EMP ORDER BY 1", "30"},
        {"SELECT DEPTNO FROM DEPT INTERSECT SELECT DEPTNO FROM EMP ORDER BY 1", "10;20"},
        {"SELECT DEPTNO FROM DEPT WHERE DEPTNO < 20 UNION ALL SELECT DEPTNO FROM DEPT WHERE DEPTNO < 20", "10;10"},
        // Literals and conversions.
        {"SELECT ENAME FROM EMP WHERE HIRED = TO_DATE('1981/11/17', 'YYYY/MM/DD')", "KING"},
        {"SELECT ENAME FROM EMP WHERE HIRED > TO_DATE('1980/12/17 08:29:59','YYYY/MM/DD HH24:MI:SS') ORDER BY 1",
         "KING;SMITH"},
        {"SELECT TO_CHAR(HIRED, 'DD-MON-YY HH24:MI') FROM EMP WHERE ENAME = 'SMITH'", "17-DEC-80 08:30"},
        {"SELECT RAWTOHEX(HEXTORAW('0a1B')) FROM DUAL", "0A1B"},
        {"SELECT 1.50000000000000000000000000000000000000e+00 * 2 FROM DUAL", "3"},
        {"SELECT TO_NUMBER('12.5') + 1, TO_CHAR(0.25) FROM DUAL", "13.5|.25"},
        {"SELECT 1e20, -0.5, 0.00000123, 123456.789, 0 FROM DUAL", "100000000000000000000|-.5|.00000123|123456.789|0"},
        // Division is exact, whatever the operands.
        {"SELECT 9 / 8, 7 / 2 * 2, 2 * 3 / 4, SAL / 64 FROM EMP WHERE ENAME = 'SMITH'", "1.125|7|1.5|12.5"},
        // Functions of the phrase book.
        {"SELECT MOD(7, 3), INSTR('hello', 'l'), SUBSTR('hello', 2, 3), SUBSTR('hello', 2) FROM DUAL", "1|3|ell|ello"},
        {"SELECT LTRIM(RTRIM('xxhixx','x'),'x'), LENGTH('abc'), UPPER('a'), LOWER('B') FROM DUAL", "hi|3|A|b"},
        {"SELECT NVL(DEPTNO, -1) FROM EMP ORDER BY 1", "-1;10;20"},
        {"SELECT DECODE(DEPTNO, 10, 'ten', 20, 'twenty', 'other') FROM EMP ORDER BY 1", "other;ten;twenty"},
        {"SELECT USER, COUNT(SYSDATE) FROM DUAL", "SCOTT|1"},
        {"SELECT SCOTT.EMP.ENAME FROM SCOTT.EMP WHERE SCOTT.EMP.SAL = 5000", "KING"},
        {"SELECT DUMMY FROM SYS.DUAL", "X"},
        // Literals and quoted names are left alone.
        {"SELECT 'a (+) MINUS b; -- SYSDATE' FROM DUAL", "a (+) MINUS b; -- SYSDATE"},
        {"SELECT 'O''Brien' FROM DUAL", "O'Brien"},
        {"SELECT NVL('', 'empty is null') FROM DUAL", "empty is null"},
        {"SELECT \"Mixed\" FROM EMP WHERE ENAME = 'KING'", "k"},
        {"SELECT /* a comment */ 1 FROM DUAL -- another", "1"},
        // LIKE sees case; views and the catalog.
        {"SELECT COUNT(*) FROM EMP WHERE ENAME LIKE 'k%'", "0"},
        {"SELECT ENAME FROM RICH", "KING"},
        {"SELECT V$PARAMETER.NAME, V$PARAMETER.VALUE FROM V$PARAMETER WHERE (V$PARAMETER.NAME = 'row_locking') OR "
         "(V$PARAMETER.NAME = 'serializable') ORDER BY 1",
         "row_locking|ALWAYS;serializable|FALSE"},
        {"SELECT OBJECT_NAME name, OWNER owner, 1 type FROM ALL_OBJECTS WHERE (OBJECT_NAME LIKE '%') AND "
         "((OBJECT_TYPE = 'TABLE') AND (OWNER != 'SYS')) UNION SELECT OBJECT_NAME name, OWNER owner, 4 type FROM "
         "ALL_OBJECTS WHERE (OBJECT_NAME LIKE 'R%') AND (OBJECT_TYPE = 'VIEW') ORDER BY 1, 2",
         "DEPT|SCOTT|1;EMP|SCOTT|1;RICH|SCOTT|4"},
        {"SELECT OWNER FROM ALL_OBJECTS WHERE OBJECT_NAME = 'DUAL'", "SYS"},
    };
    // EXPECT rather than ASSERT lets the loop go on, so one broken form does not hide the results
    // of those after it.
    for (const Row& f : forms) {
        // The return code is checked apart from the rows. Otherwise a statement that failed could
        // pass for one whose result is merely empty.
        sword rc = 0;
        std::string got = flatten(c->rows(f.sql, &rc));
        EXPECT_EQ(rc, 0) << f.sql << ": " << message(rc);
        EXPECT_EQ(got, f.rows) << f.sql;
    }
}

// Each statement must be turned down at the parse with its own Oracle error number, not just with
// some error. Marks on both sides of one comparison give 1468, and a marked comparison under OR
// gives 1719.
TEST_F(TranslatorTest, RefusedForms) {
    struct Row {
        const char* sql;
        int rc;
    } forms[] = {
        {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO (+) OR E.SAL > 1", 1719},
        {"SELECT E.ENAME FROM EMP E, DEPT D WHERE E.DEPTNO (+) = D.DEPTNO (+)", 1468},
        {"SELECT ENAME FROM EMP, DEPT WHERE DEPTNO = DNAME (+)", 900},
        {"SELECT E.ENAME FROM EMP E, DEPT D WHERE D.DEPTNO = X.DEPTNO (+)", 904},
        {"SELECT E.ENAME FROM EMP E WHERE E.SAL = E.DEPTNO (+)", 1468},
        {"ALTER TABLE EMP MODIFY (ENAME VARCHAR2(20))", 900},
        {"SELECT 1 FROM DUAL; DROP TABLE EMP", 911},
    };
    for (const Row& f : forms) {
        // The length -1 says the text ends at its zero byte. The 0 asks for an immediate parse: a
        // deferred one would hold the error back until a later call.
        EXPECT_EQ(oparse(&c->cda, T(f.sql), -1, 0, 2), f.rc) << f.sql;
    }
    // The text after the semicolon in the last form is a DROP TABLE, so three remaining rows show
    // that it was refused as a whole and its second half was not run.
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM EMP"), "3");
}

TEST_F(TranslatorTest, CatalogFollowsTheSchemaAndTheServersParameters) {
    ASSERT_EQ(oci7test::setParameter(server, "serializable", "TRUE"), 0);
    ASSERT_EQ(oci7test::setParameter(server, "row_locking", "INTENT"), 0);
    // The connection was opened before the parameters were set, so this also shows that the view
    // reads current values and not those at logon.
    EXPECT_EQ(flatten(c->rows("SELECT NAME, VALUE FROM V$PARAMETER ORDER BY NAME")), "row_locking|INTENT;serializable|TRUE");
    ASSERT_EQ(oci7test::removeParameter(server, "row_locking"), 0);
    // A removed parameter loses its row; it does not stay with an empty value.
    EXPECT_EQ(flatten(c->rows("SELECT NAME, VALUE FROM V$PARAMETER ORDER BY NAME")), "serializable|TRUE");
    ASSERT_EQ(c->run("CREATE TABLE NEWER (A NUMBER)"), 0);
    ASSERT_EQ(c->run("CREATE INDEX NEWER_IX ON NEWER (A)"), 0);
    // The index shares the table's prefix, so one pattern finds both, and sorting by type puts
    // INDEX first.
    EXPECT_EQ(flatten(c->rows("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME LIKE 'NEWER%' ORDER BY 1")),
              "INDEX;TABLE");
    ASSERT_EQ(c->run("DROP TABLE NEWER"), 0);
    // Dropping the table takes its index along, which is why the count falls from two to none.
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OBJECT_NAME LIKE 'NEWER%'"), "0");
    // Objects whose names begin with OCI7 must not show up in the catalog.
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OBJECT_NAME LIKE 'OCI7%'"), "0");
}
