// LONG and LONG RAW values bound to numbered placeholders in INSERT and UPDATE, of any length,
// kept byte for byte; placeholders :0, :1, ... by number.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

// Binary bytes step by 7 modulo 256, so 256 of them in a row hold each byte value once: the first
// are 3, 10, 17, and a zero byte comes at index 219. Text runs through a to z and then starts
// again with a. The same n gives the same value, so tests compare what they read with what they
// bound.
std::string pattern(size_t n, bool binary) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = binary ? static_cast<char>((i * 7 + 3) % 256) : static_cast<char>('a' + i % 26);
    // Below 5 characters the replacement would lengthen the string: a text of length 1 would
    // become 5 long. Length 11 gives "00123fghijk".
    if (!binary && n >= 5) s.replace(0, 5, "00123");  // no number: kept as written
    return s;
}

class LongBindTest : public ServerTest {
protected:
    // The base set-up comes first because connect() logs on to the server made there.
    void SetUp() override {
        ServerTest::SetUp();
        c = connect();
        ASSERT_EQ(c->run("CREATE TABLE L (ID NUMBER(5), TXT LONG)"), 0);
        ASSERT_EQ(c->run("CREATE TABLE R (ID NUMBER(5), BIN LONG RAW)"), 0);
    }
    // Binds `id` to :0 and `value` to :1 as `type` and executes `sql` (parsed deferred).
    sword write(const char* sql, int id, std::string& value, sword type) {
        // With a deferred parse an error in the statement may show only in a later call, so each
        // step hands back its own code and the caller sees the first that is not 0.
        if (sword rc = oparse(&c->cda, T(sql), -1, 1, 2)) return rc;
        // The bind takes the address of the parameter `id`, which lives only until this function
        // returns; that is why binding and execution stay together here.
        if (sword rc = obndrn(&c->cda, 0, reinterpret_cast<ub1*>(&id), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1))
            return rc;
        // The length goes in explicitly, so zero bytes inside a binary value do not end it.
        if (sword rc = obndrn(&c->cda, 1, reinterpret_cast<ub1*>(value.data()), static_cast<sword>(value.size()), type,
                              -1, nullptr, nullptr, -1, -1))
            return rc;
        return oexec(&c->cda);
    }
    std::string stored(const char* sql) {
        auto r = oci7test::query(server, "scott", sql);
        EXPECT_EQ(r.rc, 0) << r.error;
        return r.rows.empty() || !r.rows[0][0] ? std::string("<none>") : *r.rows[0][0];
    }
    std::unique_ptr<Connection> c;
};

}  // namespace

TEST_F(LongBindTest, LongAndLongRawValuesOfEveryLengthAreKeptWhole) {
    // 65536 is one more than a 16-bit length can hold, and 1 << 20 is 1048576 bytes.
    for (size_t n : {size_t(1), size_t(2001), size_t(65536), size_t(100 * 1024), size_t(1 << 20)}) {
        std::string text = pattern(n, false);
        std::string bytes = pattern(n, true);
        ASSERT_EQ(write("INSERT INTO L (ID, TXT) VALUES (:0, :1)", 1, text, SQLT_LNG), 0) << n << message(c->cda.rc);
        ASSERT_EQ(write("INSERT INTO R VALUES (:0, :1)", 1, bytes, SQLT_LBI), 0) << n << message(c->cda.rc);
        ASSERT_EQ(ocom(&c->lda), 0);
        EXPECT_EQ(stored("SELECT TXT FROM L WHERE ID = 1"), text) << n;
        // Equal characters alone would not show how the value is kept; typeof tells that it was
        // stored as text and not as bytes or a number.
        EXPECT_EQ(stored("SELECT typeof(TXT) FROM L WHERE ID = 1"), "text") << n;
        EXPECT_EQ(stored("SELECT BIN FROM R WHERE ID = 1"), bytes) << n;

        // The new value is 10 longer than the old one and has a Z at n / 2, so neither an old
        // length nor old content can pass. For n = 1 it is "Z0123fghijk".
        std::string changed = pattern(n + 10, false);
        changed[n / 2] = 'Z';
        // :1 stands before :0 in this statement, so binding by order of appearance would swap text
        // and ID.
        ASSERT_EQ(write("UPDATE L SET TXT = :1 WHERE ID = :0", 1, changed, SQLT_LNG), 0) << n;
        EXPECT_EQ(c->cda.rpc, 1u);
        ASSERT_EQ(ocom(&c->lda), 0);
        EXPECT_EQ(stored("SELECT TXT FROM L WHERE ID = 1"), changed) << n;
        // The next round inserts ID 1 again; with the old rows left, the queries would find two
        // rows and the update would count 2. The deletes are committed together with that round's
        // inserts.
        ASSERT_EQ(c->run("DELETE FROM L"), 0);
        ASSERT_EQ(c->run("DELETE FROM R"), 0);
    }
}

TEST_F(LongBindTest, ALongValueReadsBackThroughPieces) {
    std::string text = pattern(100 * 1024, false);
    ASSERT_EQ(write("INSERT INTO L VALUES (:0, :1)", 7, text, SQLT_LNG), 0);
    // The row is not committed; the same connection reads its own insert.
    ASSERT_EQ(oparse(&c->cda, T("SELECT TXT FROM L WHERE ID = 7"), -1, 0, 2), 0);
    // This buffer takes no more than the first 4 bytes of the column. It only makes the row
    // current, and the whole value is then read by oflng.
    ub1 first[4];
    sb2 ind = 0;
    ASSERT_EQ(odefin(&c->cda, 1, first, 4, SQLT_LNG, -1, &ind, nullptr, -1, -1, nullptr, nullptr), 0);
    ASSERT_EQ(oexfet(&c->cda, 1, 0, 0), 0) << message(c->cda.rc);
    std::string back;
    std::vector<ub1> piece(65535);
    for (;;) {
        ub4 got = 0;
        // The offset is the number of bytes gathered so far. For 102400 bytes the calls start at
        // 0, 65535 and 102400 and give 65535, 36865 and 0 bytes; the last one still returns 0 as
        // its code, and the empty piece ends the loop.
        ASSERT_EQ(oflng(&c->cda, 1, piece.data(), 65535, SQLT_LNG, &got, static_cast<sb4>(back.size())), 0);
        if (got == 0) break;
        back.append(reinterpret_cast<char*>(piece.data()), got);
    }
    EXPECT_EQ(back, text);
}

TEST_F(LongBindTest, PlaceholdersAreFoundByTheirNumber) {
    ASSERT_EQ(c->run("CREATE TABLE N (A NUMBER(5), B NUMBER(5), C VARCHAR2(5))"), 0);
    // The parse is immediate, so the placeholders are known when the binds come. ":001" is reached
    // as number 1: leading zeros do not count.
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO N VALUES (:0, :001, :2)"), -1, 0, 2), 0);
    int zero = 10;
    int one = 11;
    char two[] = "xyz";
    // The statement has the numbers 0 to 2, so 3 is refused by the bind itself.
    EXPECT_EQ(obndrn(&c->cda, 3, reinterpret_cast<ub1*>(&zero), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1),
              OCI7_ILLEGAL_VARIABLE);
    ASSERT_EQ(obndrn(&c->cda, 0, reinterpret_cast<ub1*>(&zero), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
    ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&one), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
    // The failed execution leaves the two binds in place; adding :2 is enough for the next one to
    // succeed.
    EXPECT_EQ(oexec(&c->cda), OCI7_NOT_ALL_BOUND);
    // The length 3 leaves out the terminating zero of the array.
    ASSERT_EQ(obndrn(&c->cda, 2, reinterpret_cast<ub1*>(two), 3, SQLT_CHR, -1, nullptr, nullptr, -1, -1), 0);
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    EXPECT_EQ(c->value("SELECT A || ',' || B || ',' || C FROM N"), "10,11,xyz");
}

TEST_F(LongBindTest, ALongValueBeyondItsColumnIsRefusedNotCut) {
    ASSERT_EQ(c->run("CREATE TABLE V (ID NUMBER(5), TXT VARCHAR2(10))"), 0);
    // 11 characters, one more than the column takes.
    std::string text = pattern(11, false);
    EXPECT_EQ(write("INSERT INTO V VALUES (:0, :1)", 1, text, SQLT_LNG), OCI7_VALUE_TOO_LARGE);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM V"), "0");
}

TEST_F(LongBindTest, DdlCommitsBeforeItRunsEvenWhenItFails) {
    std::string text = pattern(10, false);
    ASSERT_EQ(write("INSERT INTO L VALUES (:0, :1)", 1, text, SQLT_LNG), 0);
    // L exists, so the statement fails, yet the insert before it is already committed and the
    // rollback that follows has nothing to undo.
    EXPECT_EQ(c->run("CREATE TABLE L (X NUMBER)"), OCI7_NAME_IN_USE);
    ASSERT_EQ(orol(&c->lda), 0);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM L"), "1");
    ASSERT_EQ(write("INSERT INTO L VALUES (:0, :1)", 2, text, SQLT_LNG), 0);
    // The same with a DDL statement that succeeds: the second row outlives the rollback as well,
    // which makes the count 2.
    ASSERT_EQ(c->run("CREATE INDEX LI ON L (ID)"), 0);
    ASSERT_EQ(orol(&c->lda), 0);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM L"), "2");
}
