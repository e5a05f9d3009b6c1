// Row identities: rid after each fetch, the ROWID pseudo-column, external type 11, and positioned
// UPDATE and DELETE by a bound ROWID, which change the row named or nothing.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

// A table T (ID, NAME) of five rows, committed.
class RowIdTest : public ServerTest {
protected:
    // The base fixture comes first because connect() needs the server it brings up. The cursors
    // open last, on the lda of a connection that has already made and committed its rows.
    void SetUp() override {
        ServerTest::SetUp();
        c = connect();
        ASSERT_EQ(c->run("CREATE TABLE T (ID NUMBER(5), NAME VARCHAR2(10))"), 0);
        for (int i = 1; i <= 5; ++i)
            ASSERT_EQ(c->run("INSERT INTO T VALUES (" + std::to_string(i) + ", 'n" + std::to_string(i) + "')"), 0);
        ASSERT_EQ(ocom(&c->lda), 0);
        // Both cursors hang on one lda, so they share a session: a change made through `second` is
        // seen by `c` without a commit.
        ASSERT_EQ(oopen(&second, &c->lda, nullptr, -1, -1, nullptr, -1), 0);
        ASSERT_EQ(oopen(&query, &c->lda, nullptr, -1, -1, nullptr, -1), 0);
    }
    void TearDown() override {
        // The cursors were opened on c's lda, so they close while that connection still exists.
        // The base class goes last, the reverse of SetUp.
        oclose(&query);
        oclose(&second);
        c.reset();
        ServerTest::TearDown();
    }
    // Parses a query on `query` with ID defined into `id`, executes it and fetches `rows` rows one by one.
    void fetchIds(const char* sql, int rows) {
        // Deferred flag 0 makes errors in the text show here rather than at oexec. An ASSERT in
        // this helper leaves only the helper, so the calling test still runs on to its own checks.
        ASSERT_EQ(oparse(&query, T(sql), -1, 0, 2), 0) << message(query.rc);
        // The define keeps the addresses of `id` and `ind`. They are fixture members so that a
        // later ofen in the test can still write to them after this helper has returned.
        ASSERT_EQ(odefin(&query, 1, reinterpret_cast<ub1*>(&id), 4, SQLT_INT, -1, &ind, nullptr, -1, -1, nullptr,
                         nullptr),
                  0);
        ASSERT_EQ(oexec(&query), 0) << message(query.rc);
        // Each fetch overwrites query.rid, so afterwards it names the last row fetched: with rows
        // = 3 over IDs 1 to 5, both `id` and the rid stand at row 3.
        for (int i = 0; i < rows; ++i) ASSERT_EQ(ofen(&query, 1), 0) << message(query.rc);
    }
    // Runs a positioned statement on the second cursor with `rid` bound to :1 as type 11.
    sword positioned(const char* sql, ub1* rid) {
        // The first call that fails gives the result. A 0 says only that the statement ran: a
        // rowid that matches no row also gives 0, so callers look at second.rpc for the count.
        if (sword rc = oparse(&second, T(sql), -1, 1, 2)) return rc;
        // The address is bound, not the bytes. Executing `second` again reads whatever `rid` holds
        // by then, so the buffer must live as long as the statement is in use.
        if (sword rc = obndrn(&second, 1, rid, 16, SQLT_RID, -1, nullptr, nullptr, -1, -1)) return rc;
        return oexec(&second);
    }
    // Sorted by ID, so a test can tell by position which row changed. A NULL name would come back
    // as nullopt.
    std::vector<std::optional<std::string>> names() {
        std::vector<std::optional<std::string>> v;
        for (const auto& row : c->rows("SELECT NAME FROM T ORDER BY ID")) v.push_back(row[0]);
        return v;
    }
    std::unique_ptr<Connection> c;
    Cda_Def second{};
    Cda_Def query{};
    int id = 0;
    sb2 ind = 0;
};

using Names = std::vector<std::optional<std::string>>;

}  // namespace

TEST_F(RowIdTest, FetchFillsRidAndAPositionedUpdateChangesThatRowOnly) {
    fetchIds("SELECT ID FROM T ORDER BY ID", 3);
    EXPECT_EQ(id, 3);
    ub1 rid[16];
    // A copy, since the next fetch writes over query.rid and the old value is needed for the
    // comparison.
    std::memcpy(rid, query.rid, 16);
    EXPECT_NE(std::vector<ub1>(rid, rid + 16), std::vector<ub1>(16, 0));
    // Binds query.rid itself and not the copy. The second half of the test depends on it.
    ASSERT_EQ(positioned("UPDATE T SET NAME = 'three' WHERE ROWID = :1", query.rid), 0) << message(second.rc);
    EXPECT_EQ(second.rpc, 1u);
    EXPECT_EQ(names(), (Names{"n1", "n2", "three", "n4", "n5"}));
    // The bind is by reference: the next fetch moves rid, and the same statement follows it.
    ASSERT_EQ(ofen(&query, 1), 0);
    EXPECT_NE(std::memcmp(rid, query.rid, 16), 0);
    // Neither parsed nor bound again: `query` now stands on row 4, so the same statement turns n4
    // into 'three' as well.
    ASSERT_EQ(oexec(&second), 0);
    EXPECT_EQ(names(), (Names{"n1", "n2", "three", "three", "n5"}));
}

TEST_F(RowIdTest, PositionedDeleteRemovesTheRowNamed) {
    // IDs 2 and 3 are fetched, so the rid is that of row 3 and the delete must take n3, not the
    // second row of the table.
    fetchIds("SELECT ID FROM T WHERE ID > 1 ORDER BY ID", 2);
    ASSERT_EQ(positioned("DELETE T WHERE ROWID = :1", query.rid), 0) << message(second.rc);
    EXPECT_EQ(second.rpc, 1u);
    // Deleting the row the query stands on doesn't disturb it: the next fetch gives ID 4, and the
    // repeated delete then takes n4.
    ASSERT_EQ(ofen(&query, 1), 0);
    EXPECT_EQ(id, 4);
    ASSERT_EQ(oexec(&second), 0);
    EXPECT_EQ(names(), (Names{"n1", "n2", "n5"}));
}

TEST_F(RowIdTest, ARowIdOfAnotherTableOrNoRowIdIsInvalid) {
    ASSERT_EQ(c->run("CREATE TABLE U (ID NUMBER(5), NAME VARCHAR2(10))"), 0);
    ASSERT_EQ(c->run("INSERT INTO U VALUES (1, 'u1')"), 0);
    ASSERT_EQ(c->run("INSERT INTO U VALUES (2, 'u2')"), 0);
    // Leaves the rid of U's second row. T has a second row too, so a match on the row's number
    // alone would wrongly change n2.
    fetchIds("SELECT ID FROM U ORDER BY ID", 2);
    EXPECT_EQ(positioned("UPDATE T SET NAME = 'wrong' WHERE ROWID = :1", query.rid), 1410);
    EXPECT_EQ(message(1410), "ORA-01410: invalid ROWID");
    ub1 zeros[16] = {};
    // Sixteen zero bytes are what a query without row identities leaves in rid, and binding them
    // is an error, not a statement that finds no row.
    EXPECT_EQ(positioned("DELETE FROM T WHERE ROWID = :1", zeros), 1410);
    ub1 garbled[16];
    std::memcpy(garbled, query.rid, 16);
    // One flipped bit in an otherwise good rid of U, used on U itself, so only that bit can be the
    // cause of the refusal.
    garbled[11] ^= 1;
    EXPECT_EQ(positioned("DELETE FROM U WHERE ROWID = :1", garbled), 1410);
    EXPECT_EQ(names(), (Names{"n1", "n2", "n3", "n4", "n5"}));
    EXPECT_EQ(c->rows("SELECT ID FROM U").size(), 2u);
}

TEST_F(RowIdTest, QueriesWithoutOneTablesRowsLeaveNoRowIdentity) {
    ASSERT_EQ(c->run("CREATE VIEW V AS SELECT ID FROM T"), 0);
    // None of these gives rows that are plainly one row of one table: they merge, join, count or
    // go through a view.
    const char* queries[] = {
        "SELECT DISTINCT ID FROM T",
        "SELECT ID FROM T GROUP BY ID",
        "SELECT T.ID FROM T, T U WHERE T.ID = U.ID",
        "SELECT ID FROM T UNION SELECT ID FROM T",
        "SELECT ID FROM V",
        "SELECT COUNT(*) FROM T",
    };
    for (const char* q : queries) {
        fetchIds(q, 1);
        EXPECT_EQ(std::vector<ub1>(query.rid, query.rid + 16), std::vector<ub1>(16, 0)) << q;
        // An UPDATE bound to such an empty rid fails with 1410 instead of quietly changing
        // nothing.
        EXPECT_EQ(positioned("UPDATE T SET NAME = 'x' WHERE ROWID = :1", query.rid), 1410) << q;
        // Clears whatever a failed check would have left, so that each query is judged on its own.
        std::memset(query.rid, 0, 16);
    }
    EXPECT_EQ(names(), (Names{"n1", "n2", "n3", "n4", "n5"}));
}

TEST_F(RowIdTest, AGoneRowIsNoRowEvenWhenItsNumberWouldComeBack) {
    fetchIds("SELECT ID FROM T ORDER BY ID", 5);  // the last row: its number is the table's highest
    ub1 rid[16];
    std::memcpy(rid, query.rid, 16);
    ASSERT_EQ(positioned("DELETE FROM T WHERE ROWID = :1", rid), 0);
    EXPECT_EQ(second.rpc, 1u);
    // With row 5 gone, numbering by highest plus one would give its number to this row, and the
    // old rid would then name n6.
    ASSERT_EQ(c->run("INSERT INTO T VALUES (6, 'n6')"), 0);
    // Adds rows 11 and 12 as copies of n1 and n2, so rows inserted by a query are covered as well
    // as single ones.
    ASSERT_EQ(c->run("INSERT INTO T (ID, NAME) SELECT ID + 10, NAME FROM T WHERE ID < 3"), 0);
    // Code 0 with no rows processed: the rid is well formed and of the right table, only its row
    // is gone. A rid of another table gives 1410 instead.
    ASSERT_EQ(positioned("UPDATE T SET NAME = 'wrong' WHERE ROWID = :1", rid), 0);
    EXPECT_EQ(second.rpc, 0u);
    EXPECT_EQ(names(), (Names{"n1", "n2", "n3", "n4", "n6", "n1", "n2"}));
    // The same after the whole table went, and after a commit.
    fetchIds("SELECT ID FROM T ORDER BY ID DESC", 1);
    std::memcpy(rid, query.rid, 16);
    ASSERT_EQ(c->run("TRUNCATE TABLE T"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1, 'fresh')"), 0);
    ASSERT_EQ(ocom(&c->lda), 0);
    ASSERT_EQ(positioned("DELETE T WHERE ROWID = :1", rid), 0);
    EXPECT_EQ(second.rpc, 0u);
    EXPECT_EQ(names(), (Names{"fresh"}));
}

TEST_F(RowIdTest, ARecreatedTableTakesNoRowIdOfTheOldOne) {
    fetchIds("SELECT ID FROM T ORDER BY ID", 1);
    ub1 rid[16];
    std::memcpy(rid, query.rid, 16);
    ASSERT_EQ(c->run("DROP TABLE T"), 0);  // while `query` still reads it: that query ends
    // The drop has ended the query, so fetching on is out of sequence rather than a normal end of
    // rows.
    EXPECT_EQ(ofen(&query, 1), OCI7_FETCH_OUT_OF_SEQUENCE);
    ASSERT_EQ(c->run("CREATE TABLE T (ID NUMBER(5), NAME VARCHAR2(10))"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1, 'new')"), 0);
    // The new T has the same name, columns and first row, yet the rid is invalid, not merely
    // unmatched as after TRUNCATE, which keeps the table.
    EXPECT_EQ(positioned("UPDATE T SET NAME = 'wrong' WHERE ROWID = :1", rid), 1410);
    EXPECT_EQ(names(), (Names{"new"}));
}

TEST_F(RowIdTest, RowIdPseudoColumnDescribesFetchesAndBindsAsText) {
    ASSERT_EQ(oparse(&c->cda, T("SELECT ROWID, ID FROM T WHERE ID = 2"), -1, 0, 2), 0) << message(c->cda.rc);
    sb4 size = 0;
    sb2 type = 0;
    sb1 name[31];
    // Goes in as the size of the buffer and comes back as the length of the name, which carries no
    // terminator to rely on.
    sb4 nameLength = sizeof name;
    ASSERT_EQ(odescr(&c->cda, 1, &size, &type, name, &nameLength, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(type, ROWID_TYPE);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), static_cast<size_t>(nameLength)), "ROWID");
    // Eighteen characters plus a zero that the define, told 18, never reaches.
    char text[19] = {};
    ub2 textLength = 0;
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(text), 18, SQLT_LNG, -1, &ind, nullptr, -1, -1, &textLength,
                     nullptr),
              0);
    ASSERT_EQ(oexfet(&c->cda, 1, 0, 0), 0) << message(c->cda.rc);
    EXPECT_EQ(textLength, 18);
    ub1 rid[16];
    // Saved before c->cda is parsed again for the binary form.
    std::memcpy(rid, c->cda.rid, 16);

    // The same row as 16 bytes (external type 11) is the rid of its fetch.
    ub1 binary[16] = {};
    ASSERT_EQ(oparse(&c->cda, T("SELECT ROWID FROM T WHERE ID = 2"), -1, 0, 2), 0);
    ASSERT_EQ(odefin(&c->cda, 1, binary, 16, SQLT_RID, -1, &ind, nullptr, -1, -1, nullptr, nullptr), 0);
    ASSERT_EQ(oexfet(&c->cda, 1, 0, 0), 0) << message(c->cda.rc);
    EXPECT_EQ(std::memcmp(binary, rid, 16), 0);

    // The text binds as well as the bytes, on either side of the comparison.
    ASSERT_EQ(oparse(&second, T("UPDATE T SET NAME = 'two' WHERE :1 = ROWID"), -1, 1, 2), 0);
    ASSERT_EQ(obndrn(&second, 1, reinterpret_cast<ub1*>(text), 18, SQLT_CHR, -1, nullptr, nullptr, -1, -1), 0);
    ASSERT_EQ(oexec(&second), 0) << message(second.rc);
    EXPECT_EQ(second.rpc, 1u);
    // The text also works as a literal in the statement, not only as a bind.
    EXPECT_EQ(c->value("SELECT ID FROM T WHERE ROWID = '" + std::string(text, 18) + "'"), "2");
    EXPECT_EQ(c->value("SELECT NAME FROM T WHERE ID = 2"), "two");
}
