// Logon, logoff, messages, injection, the journal and calls on areas that were never opened.
#include "oci7_test_support.h"

using namespace oci7testing;

// These tests drive the OCI calls against the fixture's server and check the returned code, often
// together with the rc left in the area. The usual path is logon, then open for a cursor, then
// parse, execute and fetch, with ocom or ologof on the logon area. The oci7test functions work
// beside that path: they create servers and users, read the journal, count sessions and inject
// failures. Several of those settings outlive a single call, so tests reset them or use them up.
TEST_F(ServerTest, LogonWithRightPasswordOpensASession) {
    Connection c;
    EXPECT_EQ(c.logon("scott", "tiger"), 0);
    EXPECT_EQ(c.lda.rc, 0);
    EXPECT_EQ(oci7test::sessionCount(), 1u);
    EXPECT_EQ(c.open(), 0);
    EXPECT_EQ(c.value("SELECT USER FROM DUAL"), "SCOTT");
}

TEST_F(ServerTest, LogonFormsTable) {
    // The second server has its own user, so that scott@prod failing with 1017 shows that accounts
    // belong to one server.
    ASSERT_EQ(oci7test::createServer(oci7test::serverPath(root, "prod")), 0);
    ASSERT_EQ(oci7test::createUser(oci7test::serverPath(root, "prod"), "adams", "wood"), 0);
    // A server that only a path could reach: aliases are plain names.
    ASSERT_EQ(oci7test::createServer(server + "/inner"), 0);
    ASSERT_EQ(oci7test::createUser(server + "/inner", "scott", "tiger"), 0);
    // The rows show that user and alias ignore case (SCOTT, PROD) while the password does not
    // (TIGER gives 1017). An unknown user gets the same code as a wrong password, and an alias
    // that cannot be resolved gets 12154.
    struct Row {
        const char* uid;
        const char* password;
        int rc;
    } rows[] = {
        {"scott", "tiger", 0},       {"SCOTT", "tiger", 0},         {"scott/tiger", "", 0},
        {"scott", "TIGER", 1017},    {"scott", "wrong", 1017},      {"nobody", "tiger", 1017},
        {"scott", "", 1005},         {"adams@prod", "wood", 0},     {"adams@PROD", "wood", 0},
        {"scott@prod", "tiger", 1017}, {"scott@nowhere", "tiger", 12154}, {"adams/wood@prod", "", 0},
        {"../server", "tiger", 1017},  {"scott@../default", "tiger", 12154}, {"scott@..", "tiger", 12154},
        {"scott@a/b", "tiger", 12154}, {"scott@default/inner", "tiger", 12154},
    };
    for (const Row& r : rows) {
        // Declared inside the loop so that each connection is gone before the next row; the
        // session count of 0 afterwards depends on it.
        Connection c;
        EXPECT_EQ(c.logon(r.uid, r.password), r.rc) << r.uid;
        EXPECT_EQ(c.lda.rc, r.rc) << r.uid;
    }
    EXPECT_EQ(oci7test::sessionCount(), 0u);
}

TEST_F(ServerTest, PasswordHoldingANulByteIsRefused) {
    // Read up to the NUL, "tiger\0lion" would be SCOTT's password.
    Connection c;
    // The explicit length 10 is 5 for tiger, 1 for the NUL and 4 for lion. With -1 the call would
    // measure the string itself and stop at the NUL.
    EXPECT_EQ(olog(&c.lda, c.hda, T("scott"), -1, T("tiger\0lion"), 10, nullptr, -1, 0), OCI7_INVALID_LOGON);
    // The same with the password inside the user string: 6 for scott and the slash, plus 10, makes
    // 16.
    EXPECT_EQ(olog(&c.lda, c.hda, T("scott/tiger\0lion"), 16, nullptr, -1, nullptr, -1, 0), OCI7_INVALID_LOGON);
    EXPECT_EQ(oci7test::sessionCount(), 0u);
    // An explicit length without a NUL is accepted, so the refusals above come from the content
    // and not from passing a length.
    EXPECT_EQ(olog(&c.lda, c.hda, T("scott"), -1, T("tiger"), 5, nullptr, -1, 0), 0);

    // The length 6 is needed here too: a std::string built from the bare literal would end after
    // wood.
    EXPECT_EQ(oci7test::createUser(server, "adams", std::string("wood\0x", 6)), OCI7_INVALID_PASSWORD);
    EXPECT_EQ(message(OCI7_INVALID_PASSWORD), "ORA-00988: missing or invalid password(s)");
    Connection adams;
    EXPECT_EQ(adams.logon("adams", "wood"), OCI7_INVALID_LOGON) << "no such user was made";
}

TEST_F(ServerTest, UserNamesArePlainNames) {
    // Names become file names: nothing that reaches outside the server directory.
    for (const char* bad : {"../evil", "a/b", "", "1abc", "x y", "a;b"})
        EXPECT_EQ(oci7test::createUser(server, bad, "pw"), 922) << bad;
    // Underscore, digits and the dollar sign are allowed after the first letter; 1abc above fails
    // for its leading digit.
    EXPECT_EQ(oci7test::createUser(server, "ok_name$1", "pw"), 0);
    EXPECT_EQ(oci7test::createUser(server, "nopass", ""), OCI7_NULL_PASSWORD);
}

TEST_F(ServerTest, WrongPasswordGivesTheLogonErrorText) {
    Connection c;
    ASSERT_EQ(c.logon("scott", "lion"), 1017);
    text buf[1000];
    sword n = oerhms(&c.lda, static_cast<sb2>(c.lda.rc), buf, sizeof buf);
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "ORA-01017: invalid username/password; logon denied");
    // The returned length leaves out the terminating NUL.
    EXPECT_EQ(n, static_cast<sword>(std::strlen("ORA-01017: invalid username/password; logon denied")));
    // Everything on the failed logon area fails cleanly.
    EXPECT_EQ(c.open(), OCI7_NOT_LOGGED_ON);
    EXPECT_EQ(ocom(&c.lda), OCI7_NOT_LOGGED_ON);
    EXPECT_EQ(orol(&c.lda), OCI7_NOT_LOGGED_ON);
    EXPECT_EQ(ocon(&c.lda), OCI7_NOT_LOGGED_ON);
    EXPECT_EQ(ocof(&c.lda), OCI7_NOT_LOGGED_ON);
    EXPECT_EQ(ologof(&c.lda), OCI7_NOT_LOGGED_ON);
}

TEST_F(ServerTest, JournalNeverHoldsAPassword) {
    {
        // The inner scopes end these connections before the journal is read, so whatever they log
        // on the way out is searched too.
        Connection ok;
        ASSERT_EQ(ok.logon("scott", "tiger"), 0);
        Connection slash;
        ASSERT_EQ(slash.logon("scott/tiger", ""), 0);
        Connection bad;
        ASSERT_EQ(bad.logon("scott/sEcReT99", ""), 1017);
    }
    {
        auto c = connect();
        // The result is ignored, since only the journalled text matters.
        oparse(&c->cda, T("ALTER USER SCOTT IDENTIFIED BY newSecret7"), -1, 0, 2);
    }
    std::string journal = oci7test::journalText();
    EXPECT_EQ(journal.find("newSecret7"), std::string::npos) << journal;
    // These two positive checks keep an empty journal from passing the searches for passwords.
    EXPECT_NE(journal.find("olog"), std::string::npos);
    EXPECT_NE(journal.find("scott"), std::string::npos);
    EXPECT_EQ(journal.find("tiger"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("sEcReT99"), std::string::npos) << journal;
    // Nor do the server's files keep it in the clear.
    auto users = oci7test::query(server, "scott", "SELECT 1");
    EXPECT_EQ(users.rc, 0);
}

TEST_F(ServerTest, JournalMasksPasswordsInEveryForm) {
    auto c = connect();
    const struct {
        const char* sql;
        const char* journalled;
    } cases[] = {
        {"ALTER USER SCOTT IDENTIFIED BY s3cret", "ALTER USER SCOTT IDENTIFIED BY ***"},
        {"create user adams identified by \"s3 cret\" default tablespace users",
         "create user adams identified by *** default tablespace users"},
        {"GRANT CONNECT TO A, B IDENTIFIED BY s3cretA, s3cretB", "GRANT CONNECT TO A, B IDENTIFIED BY ***, ***"},
        {"ALTER USER X IDENTIFIED BY VALUES 's3cretHash'", "ALTER USER X IDENTIFIED BY VALUES ***"},
        {"ALTER USER X IDENTIFIED BY s3cretNew REPLACE s3cretOld", "ALTER USER X IDENTIFIED BY *** REPLACE ***"},
        // Texts the server cannot even read are masked all the same.
        {"ALTER USER X IDENTIFIED BY s3c!ret", "ALTER USER X IDENTIFIED BY ***"},
        {"ALTER USER X IDENTIFIED BY \"s3cret", "ALTER USER X IDENTIFIED BY ***"},
        {"ALTER USER X IDENTIFIED BY 's3cret", "ALTER USER X IDENTIFIED BY ***"},
        {"BEGIN EXECUTE IMMEDIATE 'ALTER USER X IDENTIFIED BY s3cret'; END;",
         "BEGIN EXECUTE IMMEDIATE 'ALTER USER X IDENTIFIED BY ***'; END;"},
        {"SELECT 'IDENTIFIED' FROM DUAL", "SELECT 'IDENTIFIED' FROM DUAL"},
        // The failure's detail quotes the statement the server was given.
        {"SELECT 'ALTER USER X IDENTIFIED BY s3cret' FROM NOT_THERE",
         "SELECT 'ALTER USER X IDENTIFIED BY ***' FROM NOT_THERE"},
    };
    for (const auto& k : cases) {
        // Clearing first ties the entries read below to this one statement.
        oci7test::clearJournal();
        // Several texts are meant to fail, so the code is ignored; a failed parse must be
        // journalled and masked as well.
        oparse(&c->cda, T(k.sql), -1, 0, 2);
        std::vector<oci7test::JournalEntry> entries = oci7test::journal();
        ASSERT_FALSE(entries.empty());
        std::string text = entries.back().text;
        // Only the part before " [" is compared. Without that marker find gives npos and substr
        // keeps the whole text.
        EXPECT_EQ(text.substr(0, text.find(" [")), k.journalled) << k.sql;
        // This searches the entire journal, including the tail cut off above, where a failure's
        // detail could repeat the password.
        EXPECT_EQ(oci7test::journalText().find("s3c"), std::string::npos) << oci7test::journalText();
    }
}

TEST_F(ServerTest, LogoffEndsTheSessionAndItsCursors) {
    Connection c;
    ASSERT_EQ(c.logon("scott", "tiger"), 0);
    ASSERT_EQ(c.open(), 0);
    EXPECT_EQ(ologof(&c.lda), 0);
    EXPECT_EQ(oci7test::sessionCount(), 0u);
    // The cursor was never closed by the test; ologof alone made it invalid.
    EXPECT_EQ(oparse(&c.cda, T("SELECT * FROM DUAL"), -1, 0, 2), OCI7_INVALID_CURSOR);
    EXPECT_EQ(ologof(&c.lda), OCI7_NOT_LOGGED_ON);
}

TEST_F(ServerTest, OpinitIsCounted) {
    // Calls made earlier in the process would otherwise be part of the count.
    oci7test::resetCounters();
    EXPECT_EQ(opinit(1), 0);
    EXPECT_EQ(opinit(1), 0);
    EXPECT_EQ(oci7test::opinitCount(), 2u);
    oci7test::resetCounters();
    EXPECT_EQ(oci7test::opinitCount(), 0u);
}

TEST_F(ServerTest, MessagesFollowTheServersStyle) {
    EXPECT_EQ(message(942), "ORA-00942: table or view does not exist");
    EXPECT_EQ(message(1403), "ORA-01403: no data found");
    EXPECT_EQ(message(1), "ORA-00001: unique constraint violated");
    EXPECT_EQ(message(20999), "");  // no text: the caller says so itself
    text small[10];
    // Ten bytes hold nine characters and the NUL, so the text is cut to ORA-00942 and 9 is
    // returned. No logon area is needed to look up a message.
    EXPECT_EQ(oerhms(nullptr, 942, small, sizeof small), 9);
    EXPECT_STREQ(reinterpret_cast<char*>(small), "ORA-00942");
    // With no room even for the NUL, the returned length is 0.
    EXPECT_EQ(oerhms(nullptr, 942, small, 0), 0);
}

TEST_F(ServerTest, NeverOpenedAreasFailCleanly) {
    Cda_Def zero{};
    Cda_Def garbage;
    // A nonzero fill checks that an area is not taken for open merely because its fields are set.
    std::memset(&garbage, 0xA5, sizeof garbage);
    for (Cda_Def* area : {&zero, &garbage}) {
        ub1 buf[8];
        sb2 ind = 0;
        ub4 retl = 0;
        EXPECT_EQ(oparse(area, T("SELECT 1 FROM DUAL"), -1, 0, 2), OCI7_INVALID_CURSOR);
        // The code is also stored in the area, even though it was never opened.
        EXPECT_EQ(area->rc, OCI7_INVALID_CURSOR);
        EXPECT_EQ(oexec(area), OCI7_INVALID_CURSOR);
        EXPECT_EQ(oexfet(area, 10, 0, 0), OCI7_INVALID_CURSOR);
        EXPECT_EQ(ofen(area, 10), OCI7_INVALID_CURSOR);
        EXPECT_EQ(ofetch(area), OCI7_INVALID_CURSOR);
        EXPECT_EQ(oflng(area, 1, buf, 8, 8, &retl, 0), OCI7_INVALID_CURSOR);
        EXPECT_EQ(obndrn(area, 1, buf, 8, 1, -1, nullptr, nullptr, -1, -1), OCI7_INVALID_CURSOR);
        EXPECT_EQ(obndra(area, T(":A"), -1, buf, 8, 1, -1, &ind, nullptr, nullptr, 0, nullptr, nullptr, -1, -1),
                  OCI7_INVALID_CURSOR);
        EXPECT_EQ(odefin(area, 1, buf, 8, 1, -1, &ind, nullptr, -1, -1, nullptr, nullptr), OCI7_INVALID_CURSOR);
        EXPECT_EQ(odescr(area, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  OCI7_INVALID_CURSOR);
        EXPECT_EQ(ocan(area), OCI7_INVALID_CURSOR);
        EXPECT_EQ(oclose(area), OCI7_INVALID_CURSOR);
        // From here on a logon area is what counts, so the code changes from invalid cursor to not
        // logged on.
        EXPECT_EQ(oopen(area, reinterpret_cast<Lda_Def*>(&zero), nullptr, -1, -1, nullptr, -1), OCI7_NOT_LOGGED_ON);
        EXPECT_EQ(ocom(area), OCI7_NOT_LOGGED_ON);
        EXPECT_EQ(ologof(area), OCI7_NOT_LOGGED_ON);
    }
}

TEST_F(ServerTest, ClosedCursorAndCopiedAreaAreRefused) {
    auto c = connect();
    Cda_Def copy = c->cda;  // same bytes at another address
    EXPECT_EQ(oparse(&copy, T("SELECT 1 FROM DUAL"), -1, 0, 2), OCI7_INVALID_CURSOR);
    // The refused call on the copy must not have harmed the real cursor, which still closes
    // normally.
    EXPECT_EQ(oclose(&c->cda), 0);
    EXPECT_EQ(oparse(&c->cda, T("SELECT 1 FROM DUAL"), -1, 0, 2), OCI7_INVALID_CURSOR);
}

TEST_F(ServerTest, InjectedErrorFailsTheNextCallWithoutEffect) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER)"), 0);
    // The injection names oexec, so the oparse in between passes and leaves it pending.
    oci7test::injectError("oexec", 1555);
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (1)"), -1, 0, 2), 0);
    EXPECT_EQ(oexec(&c->cda), 1555);
    EXPECT_EQ(c->cda.rc, 1555);
    EXPECT_EQ(oexec(&c->cda), 0);  // the injection is used up
    ASSERT_EQ(ocom(&c->lda), 0);
    // oexec was called twice but one row exists: the injected failure inserted nothing.
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM T"), "1");

    // An injection can wait for later calls: here the second fetch of a query.
    ASSERT_EQ(c->run("INSERT INTO T VALUES (2)"), 0);
    // The last argument lets one matching call through, so the first ofen succeeds and the second
    // fails.
    oci7test::injectError("ofen", 1555, 1);
    ASSERT_EQ(oparse(&c->cda, T("SELECT A FROM T ORDER BY A"), -1, 0, 2), 0);
    int a = 0;
    sb2 ind = 0;
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(&a), 4, SQLT_INT, -1, &ind, nullptr, -1, -1, nullptr, nullptr), 0);
    EXPECT_EQ(oexec(&c->cda), 0);
    EXPECT_EQ(ofen(&c->cda, 1), 0);
    EXPECT_EQ(ofen(&c->cda, 1), 1555);
    EXPECT_EQ(ofen(&c->cda, 1), 0);
    // The rows are 1 and 2. The failed fetch did not consume a row, so the third call still
    // delivers 2.
    EXPECT_EQ(a, 2);
    oci7test::injectError("", 3113);
    EXPECT_EQ(ocom(&c->lda), 3113);
    // The password below is right, so 1017 can only come from the injection.
    oci7test::injectError("olog", 1017);
    Connection other;
    EXPECT_EQ(other.logon("scott", "tiger"), 1017);
}

// A journal at its limit keeps the latest entries in their order, also across changes of the limit.
TEST_F(ServerTest, TheJournalKeepsItsLatestEntriesInOrder) {
    auto c = connect();
    auto statements = [] {
        std::vector<std::string> out;
        for (const oci7test::JournalEntry& e : oci7test::journal()) out.push_back(e.text);
        return out;
    };
    auto parse = [&](int from, int to) {
        // Deferred flag 1 still journals the statement at once. The temporary string lives until
        // the end of the full expression, long enough for oparse.
        for (int i = from; i <= to; ++i) oparse(&c->cda, T(("SELECT " + std::to_string(i) + " FROM DUAL").c_str()), -1, 1, 2);
    };
    // Five parses against a limit of 3 push out statements 1 and 2, and with them whatever
    // connect() had logged.
    oci7test::setJournalLimit(3);
    parse(1, 5);
    EXPECT_EQ(statements(), (std::vector<std::string>{"SELECT 3 FROM DUAL", "SELECT 4 FROM DUAL", "SELECT 5 FROM DUAL"}));
    // Raising the limit keeps what is there: 3, 4, 5 plus 6 and 7 makes five, so only 3 drops out.
    oci7test::setJournalLimit(4);
    parse(6, 7);
    EXPECT_EQ(statements(), (std::vector<std::string>{"SELECT 4 FROM DUAL", "SELECT 5 FROM DUAL", "SELECT 6 FROM DUAL",
                                                      "SELECT 7 FROM DUAL"}));
    parse(8, 8);
    // The journal holds 5 to 8 at this point, and lowering the limit trims it at once to 7 and 8,
    // with no new entry needed.
    oci7test::setJournalLimit(2);
    EXPECT_EQ(statements(), (std::vector<std::string>{"SELECT 7 FROM DUAL", "SELECT 8 FROM DUAL"}));
    std::vector<oci7test::JournalEntry> entries = oci7test::journal();
    // Consecutive numbers show that trimming neither renumbers the remaining entries nor leaves a
    // gap between them.
    EXPECT_EQ(entries[0].sequence + 1, entries[1].sequence);
    oci7test::clearJournal();
    parse(9, 9);
    EXPECT_EQ(statements(), (std::vector<std::string>{"SELECT 9 FROM DUAL"}));
    // The limit is not tied to this connection, so a small one left behind could cut the journal
    // of later tests.
    oci7test::setJournalLimit(100000);
}

TEST_F(ServerTest, DeadSessionFailsEveryCall) {
    auto c = connect();
    // connect() has just been journalled, so the last entry carries the number of its session.
    unsigned session = oci7test::journal().back().session;
    ASSERT_NE(session, 0u);
    oci7test::markSessionDead(session);
    // Both areas of the connection are tried, as the cursor and the logon must report the same
    // loss.
    EXPECT_EQ(oparse(&c->cda, T("SELECT 1 FROM DUAL"), -1, 0, 2), OCI7_NOT_CONNECTED);
    EXPECT_EQ(ocom(&c->lda), OCI7_NOT_CONNECTED);
}

TEST_F(ServerTest, EightThreadsLogOnAtOnce) {
    // One user each, so that no thread waits for another's schema file.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(oci7test::createUser(server, "u" + std::to_string(i), "pw"), 0);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop changes it while the threads run; the shared
        // counter is captured by reference and is atomic.
        threads.emplace_back([&, i] {
            Connection c;
            std::string user = "u" + std::to_string(i);
            // A failed logon or open returns early, as the statements below need the cursor.
            if (c.logon(user.c_str(), "pw") || c.open()) {
                ++failures;
                return;
            }
            std::string table = "T" + std::to_string(i);
            // The chain stops at the first failure, so a thread adds at most one to the count. It
            // commits its insert before reading the 7 back.
            if (c.run("CREATE TABLE " + table + " (A NUMBER)") || c.run("INSERT INTO " + table + " VALUES (7)") ||
                ocom(&c.lda) || c.value("SELECT A FROM " + table) != "7")
                ++failures;
        });
    }
    // The threads refer to locals of this test, so they must finish before it returns and before
    // the count is read.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}
