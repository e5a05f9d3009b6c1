// Describe, defines and array fetch, LONG pieces and binds.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

// One select-list item as odescr reports it. nullOk is 0 for a column declared NOT NULL and 1
// otherwise.
struct Described {
    sb4 size = 0;
    sb2 type = 0;
    std::string name;
    sb2 precision = 0;
    sb2 scale = 0;
    sb2 nullOk = 0;
};

// Asks for positions 1, 2, 3 and so on until odescr fails, which is how the end of the list is
// found. That failure must be the one for a position past the list; another code fails the test,
// though the items so far are still returned.
std::vector<Described> describeAll(Cda_Def* cda) {
    std::vector<Described> items;
    for (int pos = 1;; ++pos) {
        Described d;
        sb1 name[31];
        // Goes in as the size of the buffer and comes out as the length of the name, so it has to
        // be set anew in each turn. The name is then taken by that length and not by a terminator.
        sb4 nameLength = sizeof name;
        sb4 display = 0;
        if (odescr(cda, pos, &d.size, &d.type, name, &nameLength, &display, &d.precision, &d.scale, &d.nullOk)) {
            EXPECT_EQ(cda->rc, OCI7_NOT_IN_SELECT_LIST);
            break;
        }
        d.name.assign(reinterpret_cast<char*>(name), static_cast<size_t>(nameLength));
        items.push_back(d);
    }
    return items;
}

}  // namespace

TEST_F(ServerTest, DescribeBeforeExecuteGivesTheServersTypes) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (V VARCHAR2(30) NOT NULL, N NUMBER(10,2), I INTEGER, F FLOAT, X NUMBER, "
                     "D DATE, R RAW(16), L LONG, C CHAR(3), LR LONG RAW, DB DOUBLE PRECISION)"),
              0);
    // Nothing is executed between this parse and the describe, and T is empty, so names, types and
    // sizes have to come from the statement and the table definition alone.
    ASSERT_EQ(oparse(&c->cda, T("SELECT V, N, I, F, X, D, R, L, C, LR, DB, 12, 'abc', COUNT(*) OVER () cnt, "
                                "SYSDATE, UPPER(V), V || 'x', MAX(D) OVER () FROM T"),
                     -1, 0, 2),
              0)
        << message(c->cda.rc);
    // Names of expressions are their text in capitals without blanks, with quoted text left as it
    // is: V || 'x' becomes V||'x', and the alias cnt becomes CNT. FLOAT is told from NUMBER by
    // precision 126 and scale -127, a plain NUMBER has 0 and 0, and INTEGER counts as
    // NUMBER(38,0).
    struct Want {
        const char* name;
        int type;
        int size;
        int precision;
        int scale;
        int nullOk;
    } want[] = {
        {"V", 1, 30, 0, 0, 0},    {"N", 2, 22, 10, 2, 1},   {"I", 2, 22, 38, 0, 1},  {"F", 2, 22, 126, -127, 1},
        {"X", 2, 22, 0, 0, 1},    {"D", 12, 7, 0, 0, 1},    {"R", 23, 16, 0, 0, 1},  {"L", 8, 0, 0, 0, 1},
        {"C", 96, 3, 0, 0, 1},    {"LR", 24, 0, 0, 0, 1},   {"DB", 2, 22, 126, -127, 1},
        {"12", 2, 22, 0, 0, 1},   {"'abc'", 96, 3, 0, 0, 1}, {"CNT", 2, 22, 0, 0, 1},
        {"SYSDATE", 12, 7, 0, 0, 1}, {"UPPER(V)", 1, 2000, 0, 0, 1}, {"V||'x'", 1, 2000, 0, 0, 1},
        {"MAX(D)OVER()", 12, 7, 0, 0, 1},
    };
    std::vector<Described> got = describeAll(&c->cda);
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name) << i;
        EXPECT_EQ(got[i].type, want[i].type) << want[i].name;
        EXPECT_EQ(got[i].size, want[i].size) << want[i].name;
        EXPECT_EQ(got[i].precision, want[i].precision) << want[i].name;
        EXPECT_EQ(got[i].scale, want[i].scale) << want[i].name;
        EXPECT_EQ(got[i].nullOk, want[i].nullOk) << want[i].name;
    }
    // Names are cut to the buffer given.
    sb1 shortName[2];
    sb4 shortLength = 2;
    // Position 15 is SYSDATE. The length comes back as the 2 bytes written and not as the 7 of the
    // whole name. Outputs that are not wanted are passed as null pointers.
    ASSERT_EQ(odescr(&c->cda, 15, nullptr, nullptr, shortName, &shortLength, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(shortLength, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(shortName), 2), "SY");
    // Expression columns of views keep their types.
    ASSERT_EQ(c->run("CREATE VIEW SUMS (TOTAL, LAST, NAME) AS SELECT SUM(N), MAX(D), UPPER(V) FROM T"), 0);
    ASSERT_EQ(oparse(&c->cda, T("SELECT TOTAL, LAST, NAME, X.NAME FROM SUMS X"), -1, 0, 2), 0);
    std::vector<Described> view = describeAll(&c->cda);
    ASSERT_EQ(view.size(), 4u);
    EXPECT_EQ(view[0].type, 2);
    EXPECT_EQ(view[1].type, 12);
    EXPECT_EQ(view[2].type, 1);
    EXPECT_EQ(view[3].type, 1);
    ASSERT_EQ(oparse(&c->cda, T("SELECT * FROM SUMS"), -1, 0, 2), 0);
    view = describeAll(&c->cda);
    ASSERT_EQ(view.size(), 3u);
    EXPECT_EQ(view[0].type, 2);
    EXPECT_EQ(view[1].type, 12);
    // Statements without a select list describe nothing.
    ASSERT_EQ(oparse(&c->cda, T("UPDATE T SET N = 1"), -1, 0, 2), 0);
    EXPECT_EQ(odescr(&c->cda, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              OCI7_NOT_IN_SELECT_LIST);
}

// An array fetch of `total` rows in batches of `batch`: every row once, in order, nulls kept.
TEST_F(ServerTest, ArrayFetchAcrossBatchBorders) {
    auto c = connect();
    ASSERT_EQ(ocon(&c->lda), 0);
    ASSERT_EQ(c->run("CREATE TABLE T (ID NUMBER(10), NAME VARCHAR2(12))"), 0);
    // The totals lie around the borders of a batch of 3: no row, less than one batch, exactly one,
    // one row more, two batches and a row, and exactly three.
    for (int total : {0, 1, 3, 4, 7, 9}) {
        ASSERT_EQ(c->run("DELETE FROM T"), 0);
        for (int i = 1; i <= total; ++i) {
            std::string name = i % 3 == 0 ? "NULL" : "'n" + std::to_string(i) + "'";
            ASSERT_EQ(c->run("INSERT INTO T VALUES (" + std::to_string(i) + ", " + name + ")"), 0);
        }
        const unsigned batch = 3;
        int ids[batch];
        char names[batch][12];
        sb2 idInd[batch], nameInd[batch];
        ub2 idLen[batch], nameLen[batch];
        ASSERT_EQ(oparse(&c->cda, T("SELECT ID, NAME FROM T ORDER BY ID"), -1, 0, 2), 0);
        ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(ids), sizeof(int), SQLT_INT, -1, idInd, nullptr, -1, -1,
                         idLen, nullptr),
                  0);
        ASSERT_EQ(odefin(&c->cda, 2, reinterpret_cast<ub1*>(names), 12, SQLT_CHR, -1, nameInd, nullptr, -1, -1, nameLen,
                         nullptr),
                  0);
        std::vector<int> seen;
        sword rc = oexfet(&c->cda, batch, 0, 0);
        ub4 previous = 0;
        // rpc counts the rows since the execute, so the rows of this call are the difference to
        // the last count. They are handled before rc is looked at, because one call can bring rows
        // and the end together: with 4 rows the second call raises rpc from 3 to 4 and reports no
        // data found.
        for (;;) {
            ub4 came = c->cda.rpc - previous;
            previous = c->cda.rpc;
            ASSERT_LE(came, batch);
            for (ub4 r = 0; r < came; ++r) {
                seen.push_back(ids[r]);
                if (ids[r] % 3 == 0) {
                    EXPECT_EQ(nameInd[r], -1) << ids[r];
                } else {
                    EXPECT_EQ(nameInd[r], 0);
                    EXPECT_EQ(std::string(names[r], nameLen[r]), "n" + std::to_string(ids[r]));
                }
            }
            if (rc) break;
            rc = ofen(&c->cda, batch);
        }
        EXPECT_EQ(rc, OCI7_NO_DATA_FOUND) << total;
        EXPECT_EQ(c->cda.rpc, static_cast<ub4>(total));
        std::vector<int> expected;
        for (int i = 1; i <= total; ++i) expected.push_back(i);
        EXPECT_EQ(seen, expected) << total;
        // Past the end, fetching is out of sequence.
        EXPECT_EQ(ofen(&c->cda, batch), OCI7_FETCH_OUT_OF_SEQUENCE);
    }
}

TEST_F(ServerTest, EveryExternalTypeOnFetch) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (N NUMBER(10,2), I NUMBER(38,0), F FLOAT, D DATE, R RAW(4), C CHAR(4), "
                     "V VARCHAR2(20))"),
              0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (12.34, -2, 0.5, TO_DATE('1920/01/15 10:30:00', 'YYYY/MM/DD HH24:MI:SS'), "
                     "HEXTORAW('DEADBEEF'), 'ab', 'text')"),
              0);
    ASSERT_EQ(oparse(&c->cda, T("SELECT N, I, F, D, R, C, V, N, F, I FROM T"), -1, 0, 2), 0);
    char decimal[40];
    int integer = 0;
    double dbl = 0;
    ub1 date[7];
    ub1 raw[4];
    char chars[8];
    char text5[20];
    float single = 0;
    short small = 0;
    char number8[40];
    sb2 ind[10];
    ub2 len[10];
    odefin(&c->cda, 1, reinterpret_cast<ub1*>(decimal), 40, SQLT_STR, -1, &ind[0], nullptr, -1, -1, &len[0], nullptr);
    odefin(&c->cda, 2, reinterpret_cast<ub1*>(&integer), 4, SQLT_INT, -1, &ind[1], nullptr, -1, -1, &len[1], nullptr);
    odefin(&c->cda, 3, reinterpret_cast<ub1*>(&dbl), 8, SQLT_FLT, -1, &ind[2], nullptr, -1, -1, &len[2], nullptr);
    odefin(&c->cda, 4, date, 7, SQLT_DAT, -1, &ind[3], nullptr, -1, -1, &len[3], nullptr);
    odefin(&c->cda, 5, raw, 4, SQLT_LBI, -1, &ind[4], nullptr, -1, -1, &len[4], nullptr);
    odefin(&c->cda, 6, reinterpret_cast<ub1*>(chars), 8, SQLT_LNG, -1, &ind[5], nullptr, -1, -1, &len[5], nullptr);
    odefin(&c->cda, 7, reinterpret_cast<ub1*>(text5), 20, SQLT_STR, -1, &ind[6], nullptr, -1, -1, &len[6], nullptr);
    odefin(&c->cda, 8, reinterpret_cast<ub1*>(number8), 40, SQLT_CHR, -1, &ind[7], nullptr, -1, -1, &len[7], nullptr);
    odefin(&c->cda, 9, reinterpret_cast<ub1*>(&single), 4, SQLT_FLT, -1, &ind[8], nullptr, -1, -1, &len[8], nullptr);
    odefin(&c->cda, 10, reinterpret_cast<ub1*>(&small), 2, SQLT_INT, -1, &ind[9], nullptr, -1, -1, &len[9], nullptr);
    ASSERT_EQ(oexfet(&c->cda, 1, 0, 0), 0) << message(c->cda.rc);
    EXPECT_STREQ(decimal, "12.34");
    EXPECT_EQ(len[0], 5);
    EXPECT_EQ(integer, -2);
    EXPECT_EQ(dbl, 0.5);
    // The bytes are century and year plus 100, month, day, then hour, minute and second plus 1:
    // 1920-01-15 10:30:00 gives 119, 120, 1, 15, 11, 31, 1.
    const ub1 wantDate[7] = {119, 120, 1, 15, 11, 31, 1};
    EXPECT_EQ(std::memcmp(date, wantDate, 7), 0);
    const ub1 wantRaw[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_EQ(std::memcmp(raw, wantRaw, 4), 0);
    EXPECT_EQ(std::string(chars, len[5]), "ab  ");  // CHAR is blank-padded
    EXPECT_STREQ(text5, "text");
    EXPECT_EQ(std::string(number8, len[7]), "12.34");
    EXPECT_EQ(single, 0.5f);
    EXPECT_EQ(small, -2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ind[i], 0) << i;
}

TEST_F(ServerTest, DateBothWays) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (D DATE)"), 0);
    const ub1 cases[][7] = {
        {119, 198, 7, 4, 14, 6, 10},   // 1998-07-04 13:05:09
        {119, 100, 1, 1, 1, 1, 1},     // 1900-01-01 00:00:00
        {120, 100, 2, 29, 24, 60, 60}, // 2000-02-29 23:59:59
        {119, 199, 12, 31, 1, 1, 1},   // 1999-12-31 00:00:00
    };
    const char* stored[] = {"1998-07-04 13:05:09", "1900-01-01 00:00:00", "2000-02-29 23:59:59", "1999-12-31 00:00:00"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        ub1 in[7];
        std::memcpy(in, cases[i], 7);
        ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (:1)"), -1, 0, 2), 0);
        ASSERT_EQ(obndrn(&c->cda, 1, in, 7, SQLT_DAT, -1, nullptr, nullptr, -1, -1), 0);
        ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
        ub1 out[7] = {};
        // Rows of earlier turns stay in T, so the condition picks the row, which also tests that a
        // bound date equals the stored one. The text column shows what was stored, in case both
        // conversions are wrong in the same way and cancel out.
        ASSERT_EQ(oparse(&c->cda, T("SELECT D, TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') FROM T WHERE D = :1"), -1, 0, 2), 0);
        ASSERT_EQ(obndrn(&c->cda, 1, in, 7, SQLT_DAT, -1, nullptr, nullptr, -1, -1), 0);
        char text[40];
        sb2 ind[2];
        ASSERT_EQ(odefin(&c->cda, 1, out, 7, SQLT_DAT, -1, &ind[0], nullptr, -1, -1, nullptr, nullptr), 0);
        ASSERT_EQ(odefin(&c->cda, 2, reinterpret_cast<ub1*>(text), 40, SQLT_STR, -1, &ind[1], nullptr, -1, -1, nullptr,
                         nullptr),
                  0);
        ASSERT_EQ(oexfet(&c->cda, 1, 0, 0), 0) << message(c->cda.rc);
        EXPECT_EQ(std::memcmp(out, cases[i], 7), 0) << stored[i];
        EXPECT_STREQ(text, stored[i]);
    }
    ub1 bad[7] = {119, 198, 13, 4, 14, 6, 10};
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (:1)"), -1, 0, 2), 0);
    ASSERT_EQ(obndrn(&c->cda, 1, bad, 7, SQLT_DAT, -1, nullptr, nullptr, -1, -1), 0);
    EXPECT_NE(oexec(&c->cda), 0);
}

TEST_F(ServerTest, LongValuesComeInPieces) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (ID NUMBER(5), L LONG, B LONG RAW)"), 0);
    std::string big(150000, 'x');
    // The letters repeat after 26 and the pieces read below are 65535 long, no multiple of 26, so
    // a piece from the wrong offset changes the text. The bytes of blob include zeros, so reading
    // it up to a terminator would cut it short.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    std::string blob(70000, '\0');
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (1, :1, :2)"), -1, 0, 2), 0);
    ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(big.data()), static_cast<sword>(big.size()), SQLT_LNG, -1,
                     nullptr, nullptr, -1, -1),
              0);
    ASSERT_EQ(obndrn(&c->cda, 2, reinterpret_cast<ub1*>(blob.data()), static_cast<sword>(blob.size()), SQLT_LBI, -1,
                     nullptr, nullptr, -1, -1),
              0);
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (2, NULL, NULL)"), 0);

    ASSERT_EQ(oparse(&c->cda, T("SELECT ID, L, B FROM T ORDER BY ID"), -1, 0, 2), 0);
    int id = 0;
    // Four bytes each for values of 150000 and 70000: the fetch gives the head, and oflng then
    // reads the whole value from the same row.
    char head[4];
    ub1 blobHead[4];
    sb2 ind[3];
    ub2 len[3];
    odefin(&c->cda, 1, reinterpret_cast<ub1*>(&id), 4, SQLT_INT, -1, &ind[0], nullptr, -1, -1, &len[0], nullptr);
    odefin(&c->cda, 2, reinterpret_cast<ub1*>(head), 4, SQLT_LNG, -1, &ind[1], nullptr, -1, -1, &len[1], nullptr);
    odefin(&c->cda, 3, blobHead, 4, SQLT_LBI, -1, &ind[2], nullptr, -1, -1, &len[2], nullptr);
    ASSERT_EQ(oexfet(&c->cda, 1, 0, 0), 0) << message(c->cda.rc);  // no truncation error for LONG
    EXPECT_EQ(std::string(head, 4), big.substr(0, 4));
    EXPECT_EQ(len[1], 4);
    // Reads a whole value piece by piece, with the length read so far as the next offset. big
    // comes in pieces of 65535, 65535 and 18930 bytes; a fourth call gets 0 and ends the loop. An
    // error ends it too, so a failed read shows as a value that is too short.
    auto readAll = [&](int pos, sword type) {
        std::string value;
        std::vector<ub1> piece(65535);
        for (;;) {
            ub4 got = 0;
            if (oflng(&c->cda, pos, piece.data(), 65535, type, &got, static_cast<sb4>(value.size()))) break;
            if (got == 0) break;
            value.append(reinterpret_cast<char*>(piece.data()), got);
        }
        return value;
    };
    EXPECT_EQ(readAll(2, SQLT_LNG), big);
    EXPECT_EQ(readAll(3, SQLT_LBI), blob);
    ub4 got = 99;
    ub1 piece[10];
    // Offset 149995 leaves 5 of the 150000 bytes, fewer than the 10 asked for.
    EXPECT_EQ(oflng(&c->cda, 2, piece, 10, SQLT_LNG, &got, 149995), 0);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(oflng(&c->cda, 9, piece, 10, SQLT_LNG, &got, 0), OCI7_NOT_IN_SELECT_LIST);
    // oflng reads from the row fetched last, so after this step the same call gives the value of
    // row 2, which is NULL and reads as empty.
    ASSERT_EQ(ofen(&c->cda, 1), 0);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(ind[1], -1);
    EXPECT_EQ(ind[2], -1);
    EXPECT_EQ(readAll(2, SQLT_LNG), "");
}

TEST_F(ServerTest, FetchErrorsTable) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (N NUMBER, V VARCHAR2(10), S VARCHAR2(10))"), 0);
    // 3000000000 is above 2147483647, the largest signed 4-byte integer. V and S serve the cases
    // further down.
    ASSERT_EQ(c->run("INSERT INTO T VALUES (3000000000, 'abcdefghij', NULL)"), 0);
    // Overflow of a 4-byte integer.
    ASSERT_EQ(oparse(&c->cda, T("SELECT N FROM T"), -1, 0, 2), 0);
    int n = 0;
    sb2 ind = 0;
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(&n), 4, SQLT_INT, -1, &ind, nullptr, -1, -1, nullptr, nullptr), 0);
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), OCI7_INTEGER_OVERFLOW);
    // A row that fails on conversion is not counted, unlike the truncated row below, where rpc is
    // 1.
    EXPECT_EQ(c->cda.rpc, 0u);
    // Truncation of a VARCHAR2: the row comes, the indicator holds the full length.
    ASSERT_EQ(oparse(&c->cda, T("SELECT V FROM T"), -1, 0, 2), 0);
    char v[4];
    ub2 len = 0;
    // ind and len say different things after a cut: ind the 10 characters of the value, len the 4
    // that were written.
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(v), 4, SQLT_CHR, -1, &ind, nullptr, -1, -1, &len, nullptr), 0);
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), OCI7_TRUNCATED);
    EXPECT_EQ(c->cda.rpc, 1u);
    EXPECT_EQ(ind, 10);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(std::string(v, 4), "abcd");
    // NULL without an indicator.
    ASSERT_EQ(oparse(&c->cda, T("SELECT S FROM T"), -1, 0, 2), 0);
    char s[10];
    // The define has no indicator, so there is no place to report the NULL and the fetch has to
    // return it as an error.
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(s), 10, SQLT_CHR, -1, nullptr, nullptr, -1, -1, nullptr, nullptr), 0);
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), OCI7_FETCHED_NULL);
    // Text that is no number into a number define.
    ASSERT_EQ(oparse(&c->cda, T("SELECT V FROM T"), -1, 0, 2), 0);
    double d = 0;
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(&d), 8, SQLT_FLT, -1, &ind, nullptr, -1, -1, nullptr, nullptr), 0);
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), OCI7_INVALID_NUMBER);
    // Defines out of range and of unknown types.
    EXPECT_EQ(odefin(&c->cda, 2, reinterpret_cast<ub1*>(&d), 8, SQLT_FLT, -1, &ind, nullptr, -1, -1, nullptr, nullptr),
              OCI7_NOT_IN_SELECT_LIST);
    EXPECT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(&d), 8, 77, -1, &ind, nullptr, -1, -1, nullptr, nullptr),
              OCI7_INVALID_DATATYPE);
}

TEST_F(ServerTest, FetchOutOfSequence) {
    auto c = connect();
    EXPECT_EQ(ofen(&c->cda, 1), OCI7_NO_STATEMENT_PARSED);
    EXPECT_EQ(oexec(&c->cda), OCI7_NO_STATEMENT_PARSED);
    ASSERT_EQ(oparse(&c->cda, T("SELECT DUMMY FROM DUAL"), -1, 0, 2), 0);
    EXPECT_EQ(ofen(&c->cda, 1), OCI7_FETCH_OUT_OF_SEQUENCE);  // not executed
    EXPECT_EQ(ofetch(&c->cda), OCI7_FETCH_OUT_OF_SEQUENCE);
    char dummy[2];
    sb2 ind;
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(dummy), 2, SQLT_STR, -1, &ind, nullptr, -1, -1, nullptr, nullptr), 0);
    ASSERT_EQ(oexec(&c->cda), 0);
    EXPECT_EQ(ofetch(&c->cda), 0);
    EXPECT_STREQ(dummy, "X");
    EXPECT_EQ(ofetch(&c->cda), OCI7_NO_DATA_FOUND);
    EXPECT_EQ(ofetch(&c->cda), OCI7_FETCH_OUT_OF_SEQUENCE);
    // ocan keeps the statement and its defines: executing again starts over.
    ASSERT_EQ(ocan(&c->cda), 0);
    // Cleared so that the X found afterwards must come from the second run. That run asks for 5
    // rows where there is 1: the row is delivered and counted although the call reports the end.
    dummy[0] = 0;
    EXPECT_EQ(oexfet(&c->cda, 5, 0, 0), OCI7_NO_DATA_FOUND);
    EXPECT_EQ(c->cda.rpc, 1u);
    EXPECT_STREQ(dummy, "X");
    // The condition is false, so DUAL keeps its row; what matters is that the statement is no
    // query.
    ASSERT_EQ(oparse(&c->cda, T("UPDATE DUAL SET DUMMY = 'X' WHERE 1 = 0"), -1, 0, 2), 0);
    EXPECT_EQ(ofen(&c->cda, 1), OCI7_FETCH_OUT_OF_SEQUENCE);  // no query
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), OCI7_FETCH_OUT_OF_SEQUENCE);
    EXPECT_EQ(oflng(&c->cda, 1, nullptr, 0, SQLT_LNG, nullptr, 0), OCI7_NOT_IN_SELECT_LIST);
}

TEST_F(ServerTest, ExactAndCancelFlagsOfExecuteAndFetch) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (A NUMBER(5))"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (1)"), 0);
    ASSERT_EQ(c->run("INSERT INTO T VALUES (2)"), 0);
    int a[2];
    sb2 ind[2];
    ASSERT_EQ(oparse(&c->cda, T("SELECT A FROM T ORDER BY A"), -1, 0, 2), 0);
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(a), 4, SQLT_INT, -1, ind, nullptr, -1, -1, nullptr, nullptr), 0);
    // The last argument asks for an exact count, the one before it for a cancel after the fetch.
    // With exact set, asking for 1 row where there are 2 is an error, and asking for 2 succeeds.
    // The statement can be executed again after the error and after the cancel without a new
    // parse.
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 1), OCI7_EXACT_FETCH_TOO_MANY);
    EXPECT_EQ(oexfet(&c->cda, 1, 1, 0), 0);
    EXPECT_EQ(ofen(&c->cda, 1), OCI7_FETCH_OUT_OF_SEQUENCE);  // cancelled after the fetch
    EXPECT_EQ(oexfet(&c->cda, 2, 0, 1), 0);
    EXPECT_EQ(a[1], 2);
}

TEST_F(ServerTest, BindsByPositionAndName) {
    auto c = connect();
    ASSERT_EQ(c->run("CREATE TABLE T (I NUMBER(10), D NUMBER, S VARCHAR2(20), R RAW(8), N VARCHAR2(5))"), 0);
    int i = 42;
    double d = 2.5;
    char s[] = "hello";
    ub1 r[3] = {1, 2, 3};
    // A negative indicator makes the bound value NULL. The buffer given with it below still holds
    // text, which must not be stored.
    sb2 nullInd = -1;
    // Numbered and named placeholders are mixed. obndrn takes the numbers and obndra the names,
    // where case does not matter: :NAME binds :name and :r binds :R.
    ASSERT_EQ(oparse(&c->cda, T("INSERT INTO T VALUES (:1, :2, :name, :R, :nothing)"), -1, 0, 2), 0);
    EXPECT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&i), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
    EXPECT_EQ(obndrn(&c->cda, 2, reinterpret_cast<ub1*>(&d), 8, SQLT_FLT, -1, nullptr, nullptr, -1, -1), 0);
    EXPECT_EQ(obndra(&c->cda, T(":NAME"), -1, reinterpret_cast<ub1*>(s), 20, SQLT_STR, -1, nullptr, nullptr, nullptr, 0,
                     nullptr, nullptr, -1, -1),
              0);
    // The size 8 in the bind is a maximum; rlen gives the real length, 3, so 010203 is stored.
    ub2 rlen = 3;
    EXPECT_EQ(obndra(&c->cda, T(":r"), -1, r, 8, SQLT_BIN, -1, nullptr, &rlen, nullptr, 0, nullptr, nullptr, -1, -1), 0);
    // One placeholder is still unbound. The failed execute does not undo the binds made so far, as
    // the successful one further down shows.
    EXPECT_EQ(oexec(&c->cda), OCI7_NOT_ALL_BOUND);
    EXPECT_EQ(obndra(&c->cda, T(":NOTHING"), -1, reinterpret_cast<ub1*>(s), 5, SQLT_CHR, -1, &nullInd, nullptr,
                     nullptr, 0, nullptr, nullptr, -1, -1),
              0);
    EXPECT_EQ(obndrn(&c->cda, 7, reinterpret_cast<ub1*>(&i), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1),
              OCI7_ILLEGAL_VARIABLE);
    // By reference: the values are read when the statement runs.
    i = 43;
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    // This test does not turn autocommit on, so the row has to be committed before the query made
    // outside the session can see it.
    ASSERT_EQ(ocom(&c->lda), 0);
    auto row = oci7test::query(server, "scott", "SELECT I, D, S, hex(R), N FROM T").rows.at(0);
    EXPECT_EQ(row[0], "43");
    EXPECT_EQ(row[1], "2.5");
    EXPECT_EQ(row[2], "hello");
    EXPECT_EQ(row[3], "010203");
    EXPECT_EQ(row[4], std::nullopt);
    // Empty strings are NULL.
    char empty[] = "";
    ASSERT_EQ(oparse(&c->cda, T("UPDATE T SET S = :1"), -1, 0, 2), 0);
    ASSERT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(empty), 0, SQLT_CHR, -1, nullptr, nullptr, -1, -1), 0);
    ASSERT_EQ(oexec(&c->cda), 0);
    EXPECT_EQ(c->value("SELECT NVL(S, 'null') FROM T"), "null");
    // Takes the UPDATE back, so S is hello again for the last query of the test.
    ASSERT_EQ(orol(&c->lda), 0);
    // A deferred parse reports an unknown placeholder at execute.
    ASSERT_EQ(oparse(&c->cda, T("DELETE FROM T WHERE I = :1"), -1, 1, 2), 0);
    EXPECT_EQ(obndrn(&c->cda, 2, reinterpret_cast<ub1*>(&i), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
    EXPECT_EQ(oexec(&c->cda), OCI7_ILLEGAL_VARIABLE);
    // ":001" is placeholder number 1.
    ASSERT_EQ(oparse(&c->cda, T("SELECT S FROM T WHERE I = :001"), -1, 0, 2), 0);
    EXPECT_EQ(obndrn(&c->cda, 1, reinterpret_cast<ub1*>(&i), 4, SQLT_INT, -1, nullptr, nullptr, -1, -1), 0);
    char out[20];
    sb2 ind;
    ASSERT_EQ(odefin(&c->cda, 1, reinterpret_cast<ub1*>(out), 20, SQLT_STR, -1, &ind, nullptr, -1, -1, nullptr, nullptr), 0);
    EXPECT_EQ(oexfet(&c->cda, 1, 0, 0), 0);
    EXPECT_STREQ(out, "hello");
}
