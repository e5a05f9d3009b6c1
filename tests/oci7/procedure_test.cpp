// Stored procedures and functions: made and dropped, their text in ALL_SOURCE, their description
// by odessp, and calls through anonymous blocks with IN, OUT and IN OUT binds and cursor variables.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// One odessp row as "position level name type mode size precision scale".
struct Described {
    std::vector<std::string> rows;
    // The code from the logon data area; it tells a procedure without parameters (0 and no rows)
    // from a failed description.
    sword rc = 0;
};

class ProcedureTest : public ServerTest {
protected:
    // T holds the IDs 1 to 4 with the names n1 to n4 and no amounts. The tests count on these
    // rows: four in all, and none with ID 9 or 99.
    void SetUp() override {
        ServerTest::SetUp();
        c = connect();
        ASSERT_EQ(c->run("CREATE TABLE T (ID NUMBER(5), NAME VARCHAR2(10), AMOUNT NUMBER(5,2))"), 0);
        for (int i = 1; i <= 4; ++i)
            ASSERT_EQ(c->run("INSERT INTO T VALUES (" + std::to_string(i) + ", 'n" + std::to_string(i) + "', NULL)"), 0);
    }
    Described describe(const char* name) {
        // The room in each array. The same number goes in through `count`, which comes back as the
        // number of rows filled.
        const ub4 n = 512;
        std::vector<ub2> overload(n), position(n), level(n), nameLength(n), type(n);
        std::vector<ub1> defaulted(n), mode(n), radix(n);
        std::vector<ub4> size(n), spare(n);
        std::vector<sb2> precision(n), scale(n);
        // One block of 30 bytes for each name. The names are read with their lengths from
        // nameLength and not up to a zero.
        std::vector<text> names(n * 30);
        ub4 count = n;
        Described d;
        odessp(&c->lda, T(name), -1, nullptr, -1, nullptr, -1, overload.data(), position.data(), level.data(),
               reinterpret_cast<text(*)[30]>(names.data()), nameLength.data(), type.data(), defaulted.data(), mode.data(),
               size.data(), precision.data(), scale.data(), radix.data(), spare.data(), &count);
        // The return value of odessp is not used; the code is taken from the logon data area.
        d.rc = c->lda.rc;
        for (ub4 i = 0; i < count; ++i)
            d.rows.push_back(std::to_string(position[i]) + " " + std::to_string(level[i]) + " " +
                             std::string(reinterpret_cast<char*>(&names[i * 30]), nameLength[i]) + " " +
                             std::to_string(type[i]) + " " + std::to_string(mode[i]) + " " + std::to_string(size[i]) +
                             " " + std::to_string(precision[i]) + " " + std::to_string(scale[i]) +
                             (defaulted[i] ? " default" : ""));
        return d;
    }
    // Parses a call block deferred on `area`, as calls are sent.
    sword parseBlock(Cda_Def& area, const std::string& block) { return oparse(&area, T(block.c_str()), -1, 1, 2); }
    // `ind` and `len` may be null when a test needs neither. The variables are bound by address,
    // so they must live until the last execution and can be changed between executions.
    sword bind(Cda_Def& area, const char* placeholder, void* value, sword size, sword type, sb2* ind, ub2* len) {
        return obndra(&area, T(placeholder), -1, static_cast<ub1*>(value), size, type, -1, ind, len, nullptr, 0, nullptr,
                      nullptr, -1, -1);
    }
    std::unique_ptr<Connection> c;
};

using Texts = std::vector<std::string>;

// One parameter of each direction: B is made from A, C becomes 31 December of its own year at
// midnight, and D comes back NULL to show the indicator at work.
const char* const kInOut =
    "CREATE PROCEDURE P (A IN NUMBER,B OUT VARCHAR2,C IN OUT DATE,D OUT NUMBER) AS \n"
    "BEGIN\n"
    "  B := 'got ' || A;\n"
    "  C := TO_DATE(TO_CHAR(C, 'YYYY') || '-12-31', 'YYYY-MM-DD');\n"
    "  D := NULL;\n"
    "END;";

}  // namespace

TEST_F(ProcedureTest, InOutAndInOutParametersThroughTheCallBlock) {
    ASSERT_EQ(c->run(kInOut), 0) << message(c->cda.rc);
    EXPECT_EQ(c->cda.ft, OCI7_FT_CREATE_PROCEDURE);
    // The parse is deferred, so the four placeholders are first checked against the block when it
    // is executed.
    ASSERT_EQ(parseBlock(c->cda, "BEGIN\nP(A => :001,B => :002,C => :003,D => :004);\nEND;"), 0);
    EXPECT_EQ(c->cda.ft, OCI7_FT_PLSQL);
    double a = 42;
    char b[2000] = {};
    ub2 bLength = 0;
    sb2 bInd = 0;
    // Century and year are stored plus 100, and hour, minute and second plus 1: 120, 124 is 2024
    // and 11, 31, 1 is 10:30:00.
    ub1 date[7] = {120, 124, 2, 28, 11, 31, 1};  // 28 Feb 2024 10:30:00
    sb2 dInd = 0;
    // Starts as 7 so that it differs from an empty result; what counts afterwards is the
    // indicator, which turns to -1.
    int d = 7;
    ASSERT_EQ(bind(c->cda, ":001", &a, 8, SQLT_FLT, nullptr, nullptr), 0);
    ASSERT_EQ(bind(c->cda, ":002", b, sizeof b, SQLT_CHR, &bInd, &bLength), 0);
    ASSERT_EQ(bind(c->cda, ":003", date, 7, SQLT_DAT, nullptr, nullptr), 0);
    ASSERT_EQ(bind(c->cda, ":004", &d, 4, SQLT_INT, &dInd, nullptr), 0);
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    // SQLT_CHR adds no terminating zero, so the text is cut out with the length that came back.
    EXPECT_EQ(std::string(b, bLength), "got 42");
    EXPECT_EQ(bInd, 0);
    // 31 December 2024; the three ones at the end are 00:00:00. The value came back in the same
    // variable that carried it in.
    EXPECT_EQ(std::vector<ub1>(date, date + 7), (std::vector<ub1>{120, 124, 12, 31, 1, 1, 1}));
    EXPECT_EQ(dInd, -1);
    // Again, with a new value read at execution.
    a = 7;
    // No new parse or bind is needed, as the values are read from the bound addresses at each
    // execution.
    ASSERT_EQ(oexec(&c->cda), 0);
    EXPECT_EQ(std::string(b, bLength), "got 7");
}

TEST_F(ProcedureTest, APlaceholderNotInTheBlockIsRefused) {
    ASSERT_EQ(c->run(kInOut), 0);
    int d = 0;
    // A is a literal here, so the block has no :001.
    const char* block = "BEGIN\nP(A => 1,B => :002,C => :003,D => :004);\nEND;";
    // After an immediate parse the bind itself can tell that the placeholder is missing. After a
    // deferred one, below, the bind returns 0 and the execution reports the error.
    ASSERT_EQ(oparse(&c->cda, T(block), -1, 0, 2), 0);
    EXPECT_EQ(bind(c->cda, ":001", &d, 4, SQLT_INT, nullptr, nullptr), OCI7_ILLEGAL_VARIABLE);
    ASSERT_EQ(parseBlock(c->cda, block), 0);  // deferred: found out at execution
    ASSERT_EQ(bind(c->cda, ":001", &d, 4, SQLT_INT, nullptr, nullptr), 0);
    EXPECT_EQ(oexec(&c->cda), OCI7_ILLEGAL_VARIABLE);
}

TEST_F(ProcedureTest, OdesspDescribesFromTheCatalog) {
    ASSERT_EQ(c->run(kInOut), 0);
    // The function covers what the procedure does not: a return value, a default and types without
    // a size of their own.
    ASSERT_EQ(c->run("CREATE FUNCTION F (X IN INTEGER, Y IN FLOAT DEFAULT 1.5, Z IN LONG, W IN CHAR) RETURN VARCHAR2 IS "
                     "BEGIN RETURN X || Y; END F;"),
              0)
        << message(c->cda.rc);
    ASSERT_EQ(c->run("CREATE PROCEDURE NOTHING AS BEGIN NULL; END;"), 0);
    Described p = describe("p");
    EXPECT_EQ(p.rc, 0);
    // The name is found although it is given in lower case. Modes are 0 for IN, 1 for OUT and 2
    // for IN OUT, so "3 0 C 12 2 7 0 0" is the third parameter, a DATE of 7 bytes passed both
    // ways.
    EXPECT_EQ(p.rows, (Texts{"1 0 A 2 0 22 0 0", "2 0 B 1 1 0 0 0", "3 0 C 12 2 7 0 0", "4 0 D 2 1 22 0 0"}));
    // The return value comes first, at position 0, without a name and as OUT. INTEGER and FLOAT
    // are both type 2 and differ in precision and scale: 38 and 0 against 126 and -127.
    EXPECT_EQ(describe("SCOTT.F").rows,
              (Texts{"0 0  1 1 0 0 0", "1 0 X 2 0 22 38 0", "2 0 Y 2 0 22 126 -127 default", "3 0 Z 8 0 32760 0 0",
                     "4 0 W 96 0 0 0 0"}));
    Described nothing = describe("NOTHING");
    // No parameters is a success with no rows, unlike the unknown name below.
    EXPECT_EQ(nothing.rc, 0);
    EXPECT_TRUE(nothing.rows.empty());
    EXPECT_EQ(describe("NOSUCH").rc, 6564);
    // P exists in SCOTT's schema only, so the owner in the name is heeded.
    EXPECT_EQ(describe("ADAMS.P").rc, 6564);
    EXPECT_EQ(describe("T").rc, 20003);  // a table: no procedure to describe
    EXPECT_EQ(message(6564), "ORA-06564: object does not exist");
}

TEST_F(ProcedureTest, CursorVariablesComeBackAsOpenQueries) {
    ASSERT_EQ(c->run("CREATE PROCEDURE Q (A IN NUMBER, C OUT SYS_REFCURSOR, E OUT SYS_REFCURSOR, D IN NUMBER) AS\n"
                     "BEGIN\n"
                     "  OPEN C FOR SELECT ID, NAME FROM T WHERE ID BETWEEN A AND D ORDER BY ID;\n"
                     "  OPEN E FOR SELECT COUNT(*) N FROM T;\n"
                     "END;"),
              0)
        << message(c->cda.rc);
    // A cursor parameter takes several rows under one position: the cursor at level 0, a nameless
    // record of type 250 at level 1, and the columns of its query at level 2. The columns carry
    // mode 1 like the cursor.
    EXPECT_EQ(describe("Q").rows, (Texts{"1 0 A 2 0 22 0 0", "2 0 C 102 1 0 0 0", "2 1  250 1 0 0 0", "2 2 ID 2 1 22 5 0",
                                         "2 2 NAME 1 1 10 0 0", "3 0 E 102 1 0 0 0", "3 1  250 1 0 0 0",
                                         "3 2 N 2 1 22 0 0", "4 0 D 2 0 22 0 0"}));
    // These areas are not opened with oopen: the execution turns them into open cursors.
    Cda_Def first{};
    Cda_Def second{};
    ASSERT_EQ(parseBlock(c->cda, "BEGIN\nQ(A => :001,C => :002,E => :003,D => :004);\nEND;"), 0);
    int a = 2;
    // Bound as 0, but no execution sees that value, since the loop sets d first.
    int d = 0;
    ASSERT_EQ(bind(c->cda, ":001", &a, 4, SQLT_INT, nullptr, nullptr), 0);
    ASSERT_EQ(bind(c->cda, ":002", &first, sizeof first, SQLT_CUR, nullptr, nullptr), 0);
    ASSERT_EQ(bind(c->cda, ":003", &second, sizeof second, SQLT_CUR, nullptr, nullptr), 0);
    ASSERT_EQ(bind(c->cda, ":004", &d, 4, SQLT_INT, nullptr, nullptr), 0);
    // The first round selects the IDs 2 to 3, the second 2 to 4, with the same binds.
    for (int round = 0; round < 2; ++round) {
        d = 3 + round;  // read at each execution: the second round has one row more
        ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
        sb4 size = 0;
        sb2 type = 0;
        // The query can be described without a parse of its own; column 2 is NAME.
        ASSERT_EQ(odescr(&first, 2, &size, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(type, VARCHAR2_TYPE);
        int id = 0;
        // 10 characters of the column and the terminating zero.
        char name[11] = {};
        // Each execution opens the queries anew, so the output variables are defined again in each
        // round.
        ASSERT_EQ(odefin(&first, 1, reinterpret_cast<ub1*>(&id), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1, nullptr, nullptr), 0);
        ASSERT_EQ(odefin(&first, 2, reinterpret_cast<ub1*>(name), 11, SQLT_STR, -1, nullptr, nullptr, -1, -1, nullptr, nullptr), 0);
        std::vector<int> ids;
        // Each fetch overwrites id, so it is saved before the next one runs.
        for (sword rc = ofetch(&first); rc == 0; rc = ofen(&first, 1)) ids.push_back(id);
        // The loop stops at any code other than 0; this makes sure that it was the end of the rows
        // and not an error.
        EXPECT_EQ(first.rc, OCI7_NO_DATA_FOUND);
        EXPECT_EQ(ids, round == 0 ? (std::vector<int>{2, 3}) : (std::vector<int>{2, 3, 4}));
        // The variable still holds the name from the last row fetched.
        EXPECT_STREQ(name, round == 0 ? "n3" : "n4");
        int count = 0;
        ASSERT_EQ(odefin(&second, 1, reinterpret_cast<ub1*>(&count), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1, nullptr, nullptr), 0);
        // The second cursor works on its own, after the first has been read to its end. Its count
        // is 4 in both rounds, as the query does not use A or D.
        ASSERT_EQ(ofetch(&second), 0);
        EXPECT_EQ(count, 4);
    }
    // Cursors that came from a procedure are cancelled and closed by the program, like those it
    // opens itself.
    EXPECT_EQ(ocan(&first), 0);
    EXPECT_EQ(oclose(&first), 0);
    EXPECT_EQ(oclose(&second), 0);
}

TEST_F(ProcedureTest, SourceObjectsAndStatus) {
    // Each line ends in a newline, the last one too. The text starts after CREATE, which is how
    // ALL_SOURCE gives it back.
    const std::string source = "PROCEDURE R (X IN NUMBER) AS \nBEGIN\n  UPDATE T SET AMOUNT = X WHERE ID = 1;\nEND;\n";
    ASSERT_EQ(c->run("CREATE " + source), 0);
    // Each row keeps its newline, so the texts put together in line order give the source again
    // without anything added.
    EXPECT_EQ(c->rows("SELECT LINE, TEXT FROM ALL_SOURCE WHERE NAME = 'R' ORDER BY LINE"),
              (Rows{{"1", "PROCEDURE R (X IN NUMBER) AS \n"}, {"2", "BEGIN\n"},
                    {"3", "  UPDATE T SET AMOUNT = X WHERE ID = 1;\n"}, {"4", "END;\n"}}));
    std::string joined;
    for (const auto& row : c->rows("SELECT ALL_SOURCE.TEXT FROM ALL_SOURCE WHERE (ALL_SOURCE.NAME = 'R') AND "
                                   "((ALL_SOURCE.TYPE = 'PROCEDURE') OR (ALL_SOURCE.TYPE = 'FUNCTION'))"))
        joined += row[0].value_or("");
    EXPECT_EQ(joined, source);
    // Made again from its text, as a program copies a procedure.
    ASSERT_EQ(c->run("DROP PROCEDURE R"), 0);
    ASSERT_EQ(c->run("CREATE " + joined), 0);
    // The text is good, but the name is taken. CREATE OR REPLACE with the same text succeeds.
    EXPECT_EQ(c->run("CREATE " + joined), OCI7_NAME_IN_USE);
    ASSERT_EQ(c->run("CREATE OR REPLACE " + joined), 0);

    // A body out of what runs is stored as invalid and says so when called.
    ASSERT_EQ(c->run("CREATE PROCEDURE BAD (X IN NUMBER) AS V NUMBER; BEGIN LOOP NULL; END LOOP; END;"), 0);
    // The table does not exist, yet the creation returns 0; the status in ALL_OBJECTS below shows
    // the problem.
    ASSERT_EQ(c->run("CREATE PROCEDURE MISSING AS BEGIN DELETE FROM NOWHERE; END;"), 0);
    EXPECT_EQ(c->rows("SELECT OBJECT_NAME, OBJECT_TYPE, STATUS FROM ALL_OBJECTS WHERE OBJECT_TYPE IN ('PROCEDURE', "
                      "'FUNCTION') ORDER BY OBJECT_NAME"),
              (Rows{{"BAD", "PROCEDURE", "INVALID"}, {"MISSING", "PROCEDURE", "INVALID"}, {"R", "PROCEDURE", "VALID"}}));
    // An invalid procedure exists, so the code is not the 6564 of an unknown name.
    EXPECT_EQ(describe("BAD").rc, 20003);
    ASSERT_EQ(parseBlock(c->cda, "BEGIN\nBAD;\nEND;"), 0);
    // The deferred parse returned 0, so the invalid object is reported by the execution.
    EXPECT_EQ(oexec(&c->cda), 6550);
    text buf[1000];
    ASSERT_GT(oerhms(&c->lda, 6550, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), "ORA-06550: line 2, column 1:\nPLS-00905: object SCOTT.BAD is invalid");
    ASSERT_EQ(parseBlock(c->cda, "BEGIN\nNOSUCH(X => 1);\nEND;"), 0);
    EXPECT_EQ(oexec(&c->cda), 6550);
    ASSERT_GT(oerhms(&c->lda, 6550, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)),
              "ORA-06550: line 2, column 1:\nPLS-00201: identifier 'NOSUCH' must be declared");

    // R exists, but as a procedure, so DROP FUNCTION does not find it.
    EXPECT_EQ(c->run("DROP FUNCTION R"), 4043);
    // An invalid procedure can be dropped like any other, and its source goes with it.
    ASSERT_EQ(c->run("DROP PROCEDURE BAD"), 0);
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM ALL_SOURCE WHERE NAME = 'BAD'"), "0");
    EXPECT_EQ(describe("BAD").rc, 6564);
}

TEST_F(ProcedureTest, FunctionsDmlDefaultsAndErrors) {
    // The call below leaves out Y, so its default counts: 9 + 100 gives "sum 109". The function
    // also writes a row, which shows that DML runs inside a call.
    ASSERT_EQ(c->run("CREATE FUNCTION F (X IN NUMBER, Y IN NUMBER DEFAULT 100) RETURN VARCHAR2 AS\n"
                     "BEGIN\n"
                     "  INSERT INTO T (ID, NAME, AMOUNT) VALUES (X, 'f', X / 8);\n"
                     "  RETURN 'sum ' || (X + Y);\n"
                     "END;"),
              0);
    // ":0" takes the return value and ":001" the argument; they are two placeholders, bound by
    // their names.
    ASSERT_EQ(parseBlock(c->cda, "BEGIN\n:0 := F(X => :001);\nEND;"), 0);
    char result[20] = {};
    ub2 resultLength = 0;
    int x = 9;
    // SQLT_STR ends the result with a zero, so it can be compared without its length.
    ASSERT_EQ(bind(c->cda, ":0", result, sizeof result, SQLT_STR, nullptr, &resultLength), 0);
    ASSERT_EQ(bind(c->cda, ":001", &x, 4, SQLT_INT, nullptr, nullptr), 0);
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    EXPECT_STREQ(result, "sum 109");
    // The procedure's DML keeps the column's exact numbers: 9/8 rounded to 1.13.
    EXPECT_EQ(c->value("SELECT AMOUNT FROM T WHERE ID = 9"), "1.13");
    // A function called as a procedure, and the other way round.
    ASSERT_EQ(parseBlock(c->cda, "BEGIN\nF(X => 1);\nEND;"), 0);
    // Calling a function as a statement leaves its result unused, and the block is refused.
    EXPECT_EQ(oexec(&c->cda), 6550);

    // An OUT value longer than its variable is refused, not cut.
    ASSERT_EQ(c->run("CREATE PROCEDURE LONGER (S OUT VARCHAR2) AS BEGIN S := 'twelve chars'; END;"), 0);
    ASSERT_EQ(parseBlock(c->cda, "BEGIN\nLONGER(S => :001);\nEND;"), 0);
    // Room for 5 bytes, while the procedure returns 12 characters.
    char small[5] = "none";
    ub2 smallLength = 4;
    ASSERT_EQ(bind(c->cda, ":001", small, 5, SQLT_CHR, nullptr, &smallLength), 0);
    EXPECT_EQ(oexec(&c->cda), 6502);
    // Wrong arguments, raised errors, SELECT INTO.
    ASSERT_EQ(c->run("CREATE PROCEDURE G (K IN NUMBER, N OUT VARCHAR2) AS BEGIN\n"
                     "  SELECT NAME INTO N FROM T WHERE ID = K;\n"
                     "  RAISE_APPLICATION_ERROR(-20042, 'no ' || N);\n"
                     "END;"),
              0);
    // The cases are an unknown parameter, a missing one, a SELECT INTO that finds no row for 99, a
    // raised error with arguments given by position, and a literal where an OUT parameter needs a
    // variable. A raised -20042 comes back as 20042.
    struct Row {
        const char* block;
        int rc;
    } rows[] = {
        {"BEGIN\nG(K => 1,N => :001,Z => 2);\nEND;", 6550},
        {"BEGIN\nG(K => 1);\nEND;", 6550},
        {"BEGIN\nG(N => :001,K => 99);\nEND;", OCI7_NO_DATA_FOUND},
        {"BEGIN\nG(2, :001);\nEND;", 20042},
        {"BEGIN\nG(K => 1,N => 'x');\nEND;", 6550},
    };
    char n[20] = {};
    ub2 nLength = 0;
    for (const Row& r : rows) {
        ASSERT_EQ(parseBlock(c->cda, r.block), 0) << r.block;
        // Binding a name that is not in the block would make the execution fail with
        // OCI7_ILLEGAL_VARIABLE and hide the code under test.
        if (std::strstr(r.block, ":001")) {
            ASSERT_EQ(bind(c->cda, ":001", n, sizeof n, SQLT_CHR, nullptr, &nLength), 0);
        }
        EXPECT_EQ(oexec(&c->cda), r.rc) << r.block;
        // The SELECT has put "n2" into N before the error is raised, and the message is built from
        // it: 'no ' and "n2" give "no n2".
        if (r.rc == 20042) {
            text buf[200];
            ASSERT_GT(oerhms(&c->lda, 20042, buf, sizeof buf), 0);
            EXPECT_STREQ(reinterpret_cast<char*>(buf), "ORA-20042: no n2");
        }
    }
}

TEST_F(ProcedureTest, NativeProceduresDoWhatBodiesCannot) {
    oci7test::NativeProcedure p;
    p.owner = "SCOTT";
    p.name = "NATIVE";
    // After the name come mode, type, size, precision and scale, and for a cursor its columns; a
    // column has no mode. The description below shows the same numbers with the type before the
    // mode.
    p.parameters = {{"WORD", 0, 1, 0, 0, 0, {}},
                    {"LEN", 1, 2, 22, 0, 0, {}},
                    {"ROWS", 1, 102, 0, 0, 0, {{"ID", 2, 22, 5, 0}}}};
    // Arguments are numbered from 0 in the order of the parameters, so 1 is LEN and 2 is ROWS. A
    // NULL word counts as length 0. For the cursor the body hands over the text of a query, which
    // the caller receives opened.
    p.body = [](oci7test::NativeCall& call) {
        call.values[1] = std::to_string(call.values[0] ? call.values[0]->size() : 0);
        call.cursorQueries[2] = "SELECT ID FROM T WHERE ID > 2 ORDER BY ID";
    };
    oci7test::registerNativeProcedure(server, p);
    EXPECT_EQ(describe("NATIVE").rows,
              (Texts{"1 0 WORD 1 0 0 0 0", "2 0 LEN 2 1 22 0 0", "3 0 ROWS 102 1 0 0 0", "3 1  250 1 0 0 0", "3 2 ID 2 1 22 5 0"}));
    ASSERT_EQ(parseBlock(c->cda, "BEGIN\nNATIVE(WORD => :001,LEN => :002,ROWS => :003);\nEND;"), 0);
    // The array has 6 bytes with its terminating zero. The length variable says 5, and 5 is what
    // the body counts.
    char word[] = "hello";
    ub2 wordLength = 5;
    int length = 0;
    Cda_Def rows{};
    ASSERT_EQ(bind(c->cda, ":001", word, sizeof word, SQLT_CHR, nullptr, &wordLength), 0);
    ASSERT_EQ(bind(c->cda, ":002", &length, 4, SQLT_INT, nullptr, nullptr), 0);
    ASSERT_EQ(bind(c->cda, ":003", &rows, sizeof rows, SQLT_CUR, nullptr, nullptr), 0);
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    EXPECT_EQ(length, 5);
    int id = 0;
    ASSERT_EQ(odefin(&rows, 1, reinterpret_cast<ub1*>(&id), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1, nullptr, nullptr), 0);
    // Of the IDs above 2 the lowest comes first, which is 3.
    ASSERT_EQ(ofetch(&rows), 0);
    EXPECT_EQ(id, 3);
    oclose(&rows);
    // Clearing names no server, so the registration is not left to go with the temporary
    // directory. Afterwards the name is unknown again.
    oci7test::clearNativeProcedures();
    EXPECT_EQ(describe("NATIVE").rc, 6564);
}
