// DDL, DML, transactions and errors, checked by what the server holds.
#include "oci7_test_support.h"

#include <chrono>

using namespace oci7testing;

namespace {

// Takes one column, counted from 0, out of every row and keeps NULL as nullopt. The index isn't
// checked, so it must be below the number of columns.
std::vector<std::optional<std::string>> column(const oci7test::QueryResult& r, size_t c = 0) {
    std::vector<std::optional<std::string>> v;
    for (const auto& row : r.rows) v.push_back(row[c]);
    return v;
}

}  // namespace

TEST_F(ServerTest, DdlRunsAtAnImmediateParse) {
    auto c = connect();
    // The fourth argument is the deferred flag: 0 parses at once, and for DDL that also carries
    // the statement out.
    ASSERT_EQ(oparse(&c->cda, T("CREATE TABLE EMP (ENAME VARCHAR2(10), SAL NUMBER(7,2))"), -1, 0, 2), 0);
    EXPECT_EQ(c->cda.ft, OCI7_FT_CREATE_TABLE);
    // No execute: the table is there for a second connection already.
    auto other = connect();
    EXPECT_EQ(other->run("INSERT INTO EMP VALUES ('KING', 5000)"), 0);
    // Asks the server directly, so the types checked are those it holds and not what this
    // connection remembers.
    EXPECT_EQ(oci7test::declaredType(server, "scott", "EMP", "ENAME"), "VARCHAR2(10)");
    EXPECT_EQ(oci7test::declaredType(server, "scott", "EMP", "SAL"), "NUMBER(7,2)");
}

TEST_F(ServerTest, DeferredParseChecksNothingUntilExecute) {
    auto c = connect();
    // Flag 1 defers the parse: even a missing table gives 0 here, and the error comes from oexec.
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO NOWHERE VALUES (1)"), -1, 1, 2), 0);
    // The function code comes from the text alone, so it is set although the table doesn't exist.
    EXPECT_EQ(c->cda.ft, OCI7_FT_INSERT);
    EXPECT_EQ(oexec(&c->cda), OCI7_NO_SUCH_TABLE);
    ASSERT_EQ(oparse(&c->cda, T("CREATE TABLE LATER (A NUMBER)"), -1, 1, 2), 0);
    // sqlite_master is SQLite's own list of its objects. LATER is missing from it after the
    // deferred parse and present after the execute.
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT name FROM sqlite_master WHERE name = 'LATER'").rows.size(), 0u);
    EXPECT_EQ(oexec(&c->cda), 0);
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT name FROM sqlite_master WHERE name = 'LATER'").rows.size(), 1u);
}

TEST_F(ServerTest, FunctionCodesAfterParse) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER, B VARCHAR2(5))"), 0);
    // The order matters, since each DDL statement takes effect at its immediate parse: the view
    // and the index must exist before they are dropped, and T goes last because the others need
    // it.
    struct Row {
        const char* sql;
        int ft;
    } rows[] = {
        {"SELECT A FROM T", OCI7_FT_SELECT},
        {"INSERT INTO T VALUES (1, 'x')", OCI7_FT_INSERT},
        {"UPDATE T SET A = 2", OCI7_FT_UPDATE},
        {"DELETE T WHERE A = 2", OCI7_FT_DELETE},
        {"LOCK TABLE T IN EXCLUSIVE MODE", OCI7_FT_LOCK_TABLE},
        {"SAVEPOINT S1", OCI7_FT_SAVEPOINT},
        {"COMMIT", OCI7_FT_COMMIT},
        {"ROLLBACK", OCI7_FT_ROLLBACK},
        {"BEGIN INSERT INTO T VALUES (3, 'y'); END;", OCI7_FT_PLSQL},
        {"CREATE VIEW V AS SELECT A FROM T", OCI7_FT_CREATE_VIEW},
        {"CREATE INDEX TI ON T (A)", OCI7_FT_CREATE_INDEX},
        {"ALTER TABLE T ADD C DATE NULL", OCI7_FT_ALTER_TABLE},
        {"DROP INDEX TI", OCI7_FT_DROP_INDEX},
        {"DROP VIEW V", OCI7_FT_DROP_VIEW},
        {"DROP TABLE T", OCI7_FT_DROP_TABLE},
    };
    for (const Row& r : rows) {
        // EXPECT rather than ASSERT, so one bad row doesn't hide the results of the rest.
        EXPECT_EQ(oparse(&c->cda, T(r.sql), -1, 0, 2), 0) << r.sql << " " << message(c->cda.rc);
        EXPECT_EQ(c->cda.ft, r.ft) << r.sql;
    }
}

TEST_F(ServerTest, DmlCountsRowsProcessed) {
    auto c = connect();
    // Autocommit is on because the last check asks the server outside this connection and could
    // not see uncommitted rows.
    ASSERT_EQ(ocon(&c->lda), 0);
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER(5), B VARCHAR2(5))"), 0);
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(c->run("INSERT INTO T VALUES (" + std::to_string(i) + ", 'x')"), 0);
    // The count is that of the last insert alone, not a total of five.
    EXPECT_EQ(c->cda.rpc, 1u);
    // Matches A = 3, 4 and 5.
    ASSERT_EQ(c->run("UPDATE T SET B = 'y' WHERE A > 2"), 0);
    EXPECT_EQ(c->cda.rpc, 3u);
    ASSERT_EQ(c->run("DELETE T WHERE A = 1"), 0);  // without FROM
    EXPECT_EQ(c->cda.rpc, 1u);
    // Matching no row is a success with a count of 0, not an error.
    ASSERT_EQ(c->run("DELETE FROM T WHERE A = 99"), 0);
    EXPECT_EQ(c->cda.rpc, 0u);
    // Both statements of the block run, in order. Rows 2 to 5 are left: the delete takes 2, then
    // the update makes 13, 14 and 15. The other way round, 2 would have become 12 and escaped the
    // delete.
    ASSERT_EQ(c->run("BEGIN DELETE FROM T WHERE A = 2; UPDATE T SET A = A + 10; END;"), 0);
    EXPECT_EQ(column(oci7test::query(server, "scott", "SELECT A FROM T ORDER BY A")),
              (std::vector<std::optional<std::string>>{"13", "14", "15"}));
}

TEST_F(ServerTest, ServerErrorsTable) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (ID NUMBER(5) PRIMARY KEY, NAME VARCHAR2(5) NOT NULL, R RAW(2))"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1, 'one', NULL)"), 0);
    // The rows run in order against the same schema. The three bad CREATE TABLE U must leave no
    // table behind, or the good one further down would fail with 955, and the inserts into U need
    // that good one. A quoted '12' is converted for a NUMBER column while 'abc' gives 1722, and a
    // date text without its time part gives 1861.
    struct Row {
        const char* sql;
        int rc;
    } rows[] = {
        {"SELECT * FROM NOWHERE", 942},
        {"SELECT NOSUCH FROM T", 904},
        {"CREATE TABLE T (A NUMBER)", 955},
        {"INSERT INTO T VALUES (1, 'dup', NULL)", 1},
        {"INSERT INTO T VALUES (2, NULL, NULL)", 1400},
        {"INSERT INTO T VALUES (3, 'toolong', NULL)", 1401},
        {"INSERT INTO T VALUES (4, 'x', HEXTORAW('010203'))", 1401},
        {"INSERT INTO T VALUES (5, 'x', HEXTORAW('0G'))", 1465},
        {"SELECT * FROM T;", 911},
        {"SELEKT * FROM T", 900},
        {"", 900},
        {"SELECT 'open FROM T", 1756},
        {"CREATE TABLE U (A VARCHAR2)", 906},
        {"CREATE TABLE U (A VARCHAR2(5000))", 910},
        {"CREATE TABLE U (A BOGUS)", 902},
        {"DROP TABLE NOWHERE", 942},
        {"INSERT INTO T VALUES (6, TO_DATE('2020-13-01', 'YYYY-MM-DD'), NULL)", 1861},
        {"SELECT TO_NUMBER('abc') FROM DUAL", 0},  // errors in rows come at fetch time
        {"CREATE TABLE U (N NUMBER, D DATE)", 0},
        {"INSERT INTO U VALUES ('abc', NULL)", 1722},
        {"INSERT INTO U VALUES ('12', NULL)", 0},
        {"INSERT INTO U VALUES (NULL, '1998-07-04')", 1861},
        {"INSERT INTO U VALUES (NULL, '1998-07-04 13:05:09')", 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(c->run(r.sql), r.rc) << r.sql;
        // An expected failure must show in the cursor's rc as well as in the value returned.
        if (r.rc) {
            EXPECT_EQ(c->cda.rc, r.rc) << r.sql;
        }
    }
    // run() gave 0 for this query in the table above. Here its rows are fetched, so the conversion
    // error appears.
    sword rc = 0;
    c->rows("SELECT TO_NUMBER('abc') FROM DUAL", &rc);
    EXPECT_EQ(rc, 1722);
    EXPECT_EQ(message(942), "ORA-00942: table or view does not exist");
}

TEST_F(ServerTest, AutocommitOffKeepsWorkFromOtherSessions) {
    auto writer = connect();
    auto reader = connect();
    ASSERT_EQ(writer->run("CREATE TABLE T (A NUMBER)"), 0);
    ASSERT_EQ(writer->run("INSERT INTO T VALUES (1)"), 0);  // autocommit is off after logon
    // The reader sees only committed work, so its count is 0 while the writer already counts its
    // own row.
    EXPECT_EQ(reader->value("SELECT COUNT(*) FROM T"), "0");
    EXPECT_EQ(writer->value("SELECT COUNT(*) FROM T"), "1");
    ASSERT_EQ(ocom(&writer->lda), 0);
    EXPECT_EQ(reader->value("SELECT COUNT(*) FROM T"), "1");
    ASSERT_EQ(writer->run("INSERT INTO T VALUES (2)"), 0);
    ASSERT_EQ(orol(&writer->lda), 0);
    // The rollback takes back row 2 but not row 1, which was committed before it.
    EXPECT_EQ(writer->value("SELECT COUNT(*) FROM T"), "1");
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], "1");
}

TEST_F(ServerTest, AutocommitOnCommitsEachStatement) {
    auto writer = connect();
    auto reader = connect();
    ASSERT_EQ(writer->run("CREATE TABLE T (A NUMBER)"), 0);
    ASSERT_EQ(ocon(&writer->lda), 0);
    ASSERT_EQ(writer->run("INSERT INTO T VALUES (1)"), 0);
    EXPECT_EQ(reader->value("SELECT COUNT(*) FROM T"), "1");
    // The insert was committed as it ran, so this rollback succeeds and changes nothing.
    ASSERT_EQ(orol(&writer->lda), 0);  // nothing left to roll back
    EXPECT_EQ(reader->value("SELECT COUNT(*) FROM T"), "1");
    // Turning autocommit off again affects only what follows: row 2 stays hidden from the reader,
    // and the rollback can still remove it.
    ASSERT_EQ(ocof(&writer->lda), 0);
    ASSERT_EQ(writer->run("INSERT INTO T VALUES (2)"), 0);
    EXPECT_EQ(reader->value("SELECT COUNT(*) FROM T"), "1");
    ASSERT_EQ(orol(&writer->lda), 0);
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], "1");
}

TEST_F(ServerTest, SavepointsAndStatementsForTransactions) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER)"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1)"), 0);
    ASSERT_EQ(c->run("SAVEPOINT S1"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (2)"), 0);
    // Undoes row 2 and leaves the transaction open with row 1 still pending, which the COMMIT then
    // keeps.
    ASSERT_EQ(c->run("ROLLBACK TO SAVEPOINT S1"), 0);
    ASSERT_EQ(c->run("COMMIT WORK"), 0);
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], "1");
    // A savepoint that was never set is an error of its own, not a full rollback.
    EXPECT_EQ(c->run("ROLLBACK TO NEVER"), 1086);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (3)"), 0);
    ASSERT_EQ(c->run("ROLLBACK"), 0);
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM T"), "1");
    EXPECT_EQ(c->run("SET TRANSACTION READ ONLY"), 0);
    // No commit follows, yet the server shows an empty table at once: TRUNCATE commits itself,
    // where a DELETE would still be pending.
    EXPECT_EQ(c->run("TRUNCATE TABLE T"), 0);
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], "0");
}

TEST_F(ServerTest, DdlCommitsPendingWork) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER)"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1)"), 0);
    // Creating an unrelated table commits the pending insert, so the rollback after it finds
    // nothing to undo and the row of T stays.
    ASSERT_EQ(c->run("CREATE TABLE U (A NUMBER)"), 0);
    ASSERT_EQ(orol(&c->lda), 0);
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], "1");
}

TEST_F(ServerTest, LogoffCommitsPendingWork) {
    {
        // The inner block ends the connection without any ocom. Its logoff must commit the row,
        // which the server is asked for afterwards.
        auto c = connect();
        ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER)"), 0);
        ASSERT_EQ(c->run("INSERT INTO T VALUES (1)"), 0);
    }
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], "1");
}

TEST_F(ServerTest, LockWaitEndsWithTheLockError) {
    // The timeout is set for no particular server or connection, so the old value is kept and put
    // back at the end for the tests that follow.
    int wait = oci7test::lockTimeout();
    oci7test::setLockTimeout(20);
    auto first = connect();
    auto second = connect();
    ASSERT_EQ(first->run("CREATE TABLE T (A NUMBER)"), 0);
    ASSERT_EQ(first->run("INSERT INTO T VALUES (1)"), 0);
    // The first session's uncommitted insert holds the lock. The second one waits out the short
    // timeout and then gets the lock error, though its statement has no NOWAIT.
    EXPECT_EQ(second->run("INSERT INTO T VALUES (2)"), OCI7_RESOURCE_BUSY);
    EXPECT_EQ(message(second->cda.rc), "ORA-00054: resource busy and acquire with NOWAIT specified");
    ASSERT_EQ(ocom(&first->lda), 0);
    // The same statement goes through once the holder has committed: the failed attempt leaves the
    // session usable.
    EXPECT_EQ(second->run("INSERT INTO T VALUES (2)"), 0);
    ASSERT_EQ(ocom(&second->lda), 0);
    oci7test::setLockTimeout(wait);
}

TEST_F(ServerTest, PlainStatementWaitsForTheLockAndNowaitDoesNot) {
    auto first = connect();
    auto second = connect();
    ASSERT_EQ(first->run("CREATE TABLE T (A NUMBER)"), 0);
    ASSERT_EQ(first->run("INSERT INTO T VALUES (1)"), 0);  // holds the lock until its commit

    // A steady clock, so a change of the system time can't upset the measurement.
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(second->run("LOCK TABLE T IN EXCLUSIVE MODE NOWAIT"), OCI7_RESOURCE_BUSY);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "NOWAIT waits for nothing";

    // The holder commits after a while; the plain insert waits for it rather than failing.
    std::thread holder([&] {
        // Long enough for the insert on the main thread to meet the lock. From here until the join
        // only this thread uses `first`, so the two threads never share a connection.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ocom(&first->lda);
    });
    // EXPECT and not ASSERT: leaving the test here would destroy a std::thread that hasn't been
    // joined, which ends the process.
    EXPECT_EQ(second->run("INSERT INTO T VALUES (2)"), 0) << message(second->cda.rc);
    holder.join();
    ASSERT_EQ(ocom(&second->lda), 0);
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], "2");
}

TEST_F(ServerTest, EightThreadsInsertIntoOneTableWithoutLockErrors) {
    // A temporary connection, gone at the end of this statement. The table is there for all
    // threads because DDL commits.
    ASSERT_EQ(connect()->run("CREATE TABLE T (THREAD NUMBER(2), N NUMBER(5))"), 0);
    const int perThread = 1000;
    // Atomic, since eight threads count into it. They use this instead of test assertions, and the
    // main thread judges the total after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // `t` is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference and outlives them, as they are joined below.
        threads.emplace_back([&, t] {
            Connection c;
            // Each thread has a session of its own. The chain stops at the first call that fails.
            // Autocommit keeps the lock no longer than one insert, so the others get their turn
            // within the lock timeout.
            if (c.logon("scott", "tiger") || c.open() || ocon(&c.lda)) {
                ++failures;
                return;
            }
            for (int i = 0; i < perThread; ++i)
                if (c.run("INSERT INTO T VALUES (" + std::to_string(t) + ", " + std::to_string(i) + ")")) ++failures;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // 8 * 1000 = 8000 rows. This catches an insert that reported success but was lost, which the
    // failure count alone would miss.
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], std::to_string(8 * perThread));
}

TEST_F(ServerTest, DeclaredTypesKeepValuesAsStored) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (L LONG, V VARCHAR2(10), C CHAR(4), N NUMBER, D DATE, R RAW(4))"), 0);
    // Digits in quotes go into both text and number columns: '00123' and '007' must keep their
    // zeros, while '0042' in a NUMBER becomes 42.
    ASSERT_EQ(c->run("INSERT INTO T VALUES ('00123', '007', 'ab', '0042', "
                     "TO_DATE('1998/07/04 13:05:09', 'YYYY/MM/DD HH24:MI:SS'), HEXTORAW('0A1B'))"),
              0);
    ASSERT_EQ(ocom(&c->lda), 0);
    // typeof and hex are SQLite functions, so this shows how the values are really stored and not
    // how the client calls would convert them.
    auto r = oci7test::query(server, "scott", "SELECT L, typeof(L), V, N, typeof(N), D, hex(R) FROM T");
    ASSERT_EQ(r.rc, 0) << r.error;
    EXPECT_EQ(r.rows[0][0], "00123");
    EXPECT_EQ(r.rows[0][1], "text");
    EXPECT_EQ(r.rows[0][2], "007");
    EXPECT_EQ(r.rows[0][3], "42");
    EXPECT_EQ(r.rows[0][4], "text");  // exact numbers keep their decimal text
    EXPECT_EQ(r.rows[0][5], "1998-07-04 13:05:09");
    EXPECT_EQ(r.rows[0][6], "0A1B");
    EXPECT_EQ(oci7test::declaredType(server, "scott", "T", "L"), "LONG");
    EXPECT_EQ(oci7test::declaredType(server, "scott", "T", "C"), "CHAR(4)");
    EXPECT_EQ(oci7test::declaredType(server, "scott", "T", "R"), "RAW(4)");
    ASSERT_EQ(c->run("DROP TABLE T"), 0);
    // A table that is gone has no declared type, which comes back as an empty string.
    EXPECT_EQ(oci7test::declaredType(server, "scott", "T", "L"), "");
}

// A date column takes the texts of a stored date's shape and no others, by insert or update, as
// SQLite's GLOB of that shape tells them.
TEST_F(ServerTest, ADateColumnTakesOnlyTextsOfAStoredDatesShape) {
    auto c = connect();
    ASSERT_EQ(ocon(&c->lda), 0);
    ASSERT_EQ(c->run("CREATE TABLE D (K NUMBER(3), D DATE)"), 0);
    // Shape is not validity: each digit is tested alone, with the first digit at most 1 for the
    // month, 3 for the day, 2 for the hour and 5 for minutes and seconds. So month 19 and hour 29
    // pass while month 20 and hour 30 don't. The text with \xc3\xa9 puts a two-byte UTF-8 letter
    // where a digit belongs; its literal is split because a hex escape would otherwise swallow the
    // digits that follow.
    const struct {
        const char* text;
        bool shaped;
    } cases[] = {
        {"2001-02-03 04:05:06", true},  {"9999-19-39 29:59:59", true},  {"0000-00-00 00:00:00", true},
        {"2001-02-03 04:05:6", false},  {"2001-02-03 04:05:060", false}, {"2001-20-03 04:05:06", false},
        {"2001-02-40 04:05:06", false}, {"2001-02-03 30:05:06", false}, {"2001-02-03 04:60:06", false},
        {"2001-02-03 04:05:60", false}, {"2001/02/03 04:05:06", false}, {"2001-02-03T04:05:06", false},
        {"a001-02-03 04:05:06", false}, {"\xc3\xa9" "001-02-03 04:05:06", false}, {" 2001-02-03 04:05:06", false},
    };
    int k = 0;
    for (const auto& x : cases) {
        SCOPED_TRACE(x.text);
        const std::string text = std::string("'") + x.text + "'";
        // SQLite judges the same text first, so the `shaped` column of the table is itself checked
        // before it is used to predict what the server does.
        auto glob = oci7test::query(server, "scott",
                                    "SELECT " + text +
                                        " GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'");
        ASSERT_EQ(glob.rc, 0) << glob.error;
        EXPECT_EQ(glob.rows.at(0).at(0), x.shaped ? "1" : "0");
        const sword expected = x.shaped ? 0 : OCI7_DATE_FORMAT_MISMATCH;
        // The number goes up even when the insert is refused. The first case is well shaped and
        // becomes K = 1, which gives every UPDATE below a row to work on.
        EXPECT_EQ(c->run("INSERT INTO D VALUES (" + std::to_string(++k) + ", " + text + ")"), expected);
        EXPECT_EQ(c->run("UPDATE D SET D = " + text + " WHERE K = 1"), expected);
    }
    // Only the three well-shaped texts left a row.
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM D"), "3");
}

TEST_F(ServerTest, OtherUsersSchemasByOwnerName) {
    ASSERT_EQ(oci7test::createUser(server, "adams", "wood"), 0);
    {
        // The inner block ends the session of adams before scott reads, and its ocom makes the row
        // visible to others.
        auto a = connect("adams", "wood");
        ASSERT_EQ(a->run("CREATE TABLE BOOKS (TITLE VARCHAR2(20))"), 0);
        // One's own schema may be named too, in capitals although the user was created in lower
        // case.
        ASSERT_EQ(a->run("INSERT INTO ADAMS.BOOKS VALUES ('Dune')"), 0);
        ASSERT_EQ(ocom(&a->lda), 0);
    }
    auto s = connect();
    EXPECT_EQ(s->value("SELECT TITLE FROM ADAMS.BOOKS"), "Dune");
    sword rc = 0;
    s->rows("SELECT TITLE FROM BOOKS", &rc);
    EXPECT_EQ(rc, 0);  // unqualified names reach other schemas after one's own
    // The owner prefix is no part of the name: the server holds the table as plain MINE.
    ASSERT_EQ(s->run("CREATE TABLE SCOTT.MINE (A NUMBER)"), 0);
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT name FROM sqlite_master WHERE name = 'MINE'").rows.size(), 1u);
}

TEST_F(ServerTest, SecondCursorWritesWhileTheFirstFetches) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER(5))"), 0);
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(c->run("INSERT INTO T VALUES (" + std::to_string(i) + ")"), 0);
    ASSERT_EQ(ocom(&c->lda), 0);
    Cda_Def second{};
    ASSERT_EQ(oopen(&second, &c->lda, nullptr, -1, -1, nullptr, -1), 0);
    // Room for the two rows of each fetch below. The define is given the first element and the
    // size of one, and the second row goes right after it.
    int a[2];
    sb2 ind[2];
    ASSERT_EQ(oparse(&c->cda, T("SELECT A FROM T ORDER BY A"), -1, 0, 2), 0);
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(a), 4, SQLT_INT, -1, ind, nullptr, -1, -1, nullptr, nullptr), 0);
    // Executes and fetches rows 1 and 2 in one call, leaving the query open with three rows to go.
    ASSERT_EQ(oexfet(&c->cda, 2, 0, 0), 0);
    ASSERT_EQ(oparse(&second, T("INSERT INTO T VALUES (99)"), -1, 0, 2), 0);
    ASSERT_EQ(oexec(&second), 0) << message(second.rc);
    // The commit ends the transaction but not the first cursor's query: the next fetch goes on
    // with rows 3 and 4.
    ASSERT_EQ(ocom(&c->lda), 0);
    EXPECT_EQ(ofen(&c->cda, 2), 0);
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(oclose(&second), 0);
    // Five rows plus the 99.
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT COUNT(*) FROM T").rows[0][0], "6");
}
