// SELECT ... FOR UPDATE: the query with the write lock of its tables' file, held to the end of the
// transaction; NOWAIT fails at once where another session holds it, a plain one waits.
#include "oci7_test_support.h"

#include <chrono>

using namespace oci7testing;

namespace {

// Two connections compete for one three-row table, committed before a test body starts so that
// both can see it. open() parses, defines and executes, and returns the first nonzero code, so a
// refused lock shows up as its result; rows come later through ofen into the fixture's shared id.
// The first connection plays the holder, and ending its transaction with ocom is what lets the
// second one in.
class ForUpdateTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        first = connect();
        second = connect();
        ASSERT_EQ(first->run("CREATE TABLE T (ID NUMBER(5), NAME VARCHAR2(10))"), 0);
        for (int i = 1; i <= 3; ++i) ASSERT_EQ(first->run("INSERT INTO T VALUES (" + std::to_string(i) + ", 'n')"), 0);
        // Left uncommitted, the inserts would be invisible to the second connection and their
        // transaction would still be open when a test starts.
        ASSERT_EQ(ocom(&first->lda), 0);
    }
    // Parses and executes a query on c's cursor with ID defined into `id`.
    sword open(Connection& c, const char* sql) {
        // Deferred flag 0 has the statement parsed in this call, so a bad clause is reported here
        // and not by oexec.
        if (sword rc = oparse(&c.cda, T(sql), -1, 0, 2)) return rc;
        // The define stores only the address, and ofen writes through it after open() has
        // returned; that is why id and ind are members, not locals.
        if (sword rc = odefin(&c.cda, 1, reinterpret_cast<ub1*>(&id), 4, SQLT_INT, -1, &ind, nullptr, -1, -1, nullptr,
                              nullptr))
            return rc;
        return oexec(&c.cda);
    }
    std::unique_ptr<Connection> first;
    std::unique_ptr<Connection> second;
    int id = 0;
    sb2 ind = 0;
};

}  // namespace

TEST_F(ForUpdateTest, ClauseFormsParseAsQueries) {
    struct Row {
        const char* sql;
        int rc;
    } rows[] = {
        {"SELECT ID FROM T FOR UPDATE", 0},
        {"SELECT ID FROM T WHERE ID > 1 ORDER BY ID FOR UPDATE OF ID, NAME", 0},
        {"SELECT ID FROM T X FOR UPDATE OF X.NAME NOWAIT", 0},
        {"SELECT ID FROM T FOR UPDATE OF NOSUCH", OCI7_INVALID_COLUMN},
        {"SELECT ID FROM T FOR UPDATE OF", OCI7_INVALID_COLUMN},
        {"SELECT ID FROM T FOR UPDATE NOWAIT EXTRA", OCI7_NOT_PROPERLY_ENDED},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(oparse(&first->cda, T(r.sql), -1, 0, 2), r.rc) << r.sql << " " << message(first->cda.rc);
        if (!r.rc) {
            EXPECT_EQ(first->cda.ft, OCI7_FT_SELECT) << r.sql;
        }
        // Each row starts in a new transaction, so nothing a parsed FOR UPDATE might hold carries
        // over to the next form.
        ASSERT_EQ(orol(&first->lda), 0);
    }
}

TEST_F(ForUpdateTest, NowaitFailsAtOnceWhileAnotherSessionHoldsTheLock) {
    ASSERT_EQ(open(*first, "SELECT ID FROM T FOR UPDATE"), 0) << message(first->cda.rc);
    ASSERT_EQ(ofen(&first->cda, 1), 0);
    auto started = std::chrono::steady_clock::now();
    // The holder named no column and this query names NAME, yet it is still refused: OF does not
    // narrow the lock to a column.
    EXPECT_EQ(open(*second, "SELECT ID FROM T FOR UPDATE OF NAME NOWAIT"), OCI7_RESOURCE_BUSY);
    // The bound is loose enough for a slow machine and still tells a refusal from a wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // Reading without FOR UPDATE takes no lock.
    EXPECT_EQ(second->value("SELECT COUNT(*) FROM T"), "3");
    ASSERT_EQ(ocom(&first->lda), 0);
    EXPECT_EQ(open(*second, "SELECT ID FROM T FOR UPDATE NOWAIT"), 0) << message(second->cda.rc);
}

TEST_F(ForUpdateTest, PlainForUpdateWaitsForTheHolder) {
    ASSERT_EQ(open(*first, "SELECT ID FROM T FOR UPDATE"), 0);
    // The commit has to come from another thread, because the main one is blocked inside open() by
    // then. The two threads use different connections.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ocom(&first->lda);
    });
    // An EXPECT and not an ASSERT: returning early here would destroy a joinable std::thread,
    // which terminates the program.
    EXPECT_EQ(open(*second, "SELECT ID FROM T FOR UPDATE"), 0) << message(second->cda.rc);
    holder.join();
    EXPECT_EQ(ofen(&second->cda, 1), 0);
    EXPECT_EQ(id, 1);
}

TEST_F(ForUpdateTest, TheQueryEndsWithItsTransaction) {
    ASSERT_EQ(open(*first, "SELECT ID FROM T ORDER BY ID FOR UPDATE"), 0);
    ASSERT_EQ(ofen(&first->cda, 1), 0);
    // A second cursor on the same logon shares the transaction and leaves the open query
    // undisturbed on the first cursor.
    Cda_Def change{};
    ASSERT_EQ(oopen(&change, &first->lda, nullptr, -1, -1, nullptr, -1), 0);
    ASSERT_EQ(oparse(&change, T("UPDATE T SET NAME = 'one' WHERE ROWID = :1"), -1, 1, 2), 0);
    // rid belongs to the row fetched last, here ID 1. The bind keeps its address, so oexec must
    // run before the next ofen moves on to ID 2.
    ASSERT_EQ(obndrn(&change, 1, first->cda.rid, 16, SQLT_RID, -1, nullptr, nullptr, -1, -1), 0);
    ASSERT_EQ(oexec(&change), 0) << message(change.rc);
    ASSERT_EQ(ofen(&first->cda, 1), 0);  // the same transaction: the query goes on
    ASSERT_EQ(ocom(&first->lda), 0);
    EXPECT_EQ(ofen(&first->cda, 1), OCI7_FETCH_OUT_OF_SEQUENCE);
    EXPECT_EQ(oci7test::query(server, "scott", "SELECT NAME FROM T WHERE ID = 1").rows[0][0], "one");
    // A query without FOR UPDATE reads on across a commit.
    ASSERT_EQ(open(*first, "SELECT ID FROM T ORDER BY ID"), 0);
    ASSERT_EQ(ofen(&first->cda, 1), 0);
    ASSERT_EQ(ocom(&first->lda), 0);
    // The first fetch gave ID 1, so an id of 2 shows the query continued after the commit and did
    // not start over.
    EXPECT_EQ(ofen(&first->cda, 1), 0);
    EXPECT_EQ(id, 2);
    oclose(&change);
}
