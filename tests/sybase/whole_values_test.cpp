// Values come back whole or the reader says they did not: text and image longer than the server's
// default text size and than the connection's text limit, values longer than their bound elements,
// declared lengths, and texts shaped like dates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "JXDBSelector.h"
#include "JXDBSybCtLibCallWrapper.h"
#include "JXDBSybCtLibData.h"
#include "JXDBSybCtLibDataSink.h"
#include "JXDBSybCtLibSystemHandle.h"
#include "sybase_session.h"

namespace {

// Sends values of awkward sizes and shapes through the server and back, and checks that they
// arrive complete or that the failure is reported. Texts are built from a repeating run of digits,
// so a comparison also shows where one was cut. Most checks read through the ordinary reader, at
// different numbers of rows per fetch. Two of them place a data sink directly on the connection's
// command, to look at the size of the bound elements and at single fetches. The size limit for
// texts belongs to the connection's handle and is changed there during a test.
class SybaseWholeValuesTest : public SybaseSessionTest {
protected:
    // A text of `size` bytes that shows where it was cut.
    static std::string text(size_t size)
    {
        // Position k holds the digit k % 10: text(12) is 012345678901.
        std::string out;
        for (size_t k = 0; out.size() < size; ++k)
            out += std::to_string(k % 10);
        out.resize(size);
        return out;
    }
    static std::string hex(const std::string& bytes)
    {
        static const char digits[] = "0123456789abcdef";
        std::string out = "0x";
        // The unsigned type keeps c >> 4 between 0 and 15; with a signed char, bytes from 0x80 up
        // would index before the table. The bytes of "01" become 0x3031.
        for (unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    }
    // Makes table tx (id, t text, i image) with one row per size, ids from 1.
    void makeTexts(const std::vector<size_t>& sizes)
    {
        // Text and image in a row are filled from the same bytes, so both columns can be checked
        // against the same text(size).
        run("create table tx (id int not null, t text null, i image null)");
        for (size_t k = 0; k < sizes.size(); ++k)
            run("insert into tx values (" + std::to_string(k + 1) + ", '" + text(sizes[k]) + "', " +
                hex(text(sizes[k])) + ")");
    }
    JXDBSybCtLibSystemHandle* handle() { return SybaseServer::handle(connection); }
};

TEST_F(SybaseWholeValuesTest, TextAndImageLongerThanTheServersDefaultTextSizeArriveWhole)
{
    // 32768 and 32769 sit on either side of a power of two. The single byte after the longest
    // value would show up leftovers in a reused buffer.
    const std::vector<size_t> sizes = {5, 32768, 32769, 66000, 102500, 1};
    makeTexts(sizes);
    // With 10, all six rows fit into one fetch; with 1, each row takes a fetch of its own and
    // reuses the same element.
    for (long perFetch : {10L, 1L}) {
        SCOPED_TRACE(perFetch);
        handle()->rowsPerFetch(perFetch);
        JXDBStatus end;
        auto got = rows("select id, t, i from tx order by id", &end);
        EXPECT_EQ(end.errorCode(), JXDBStatus::EndOfFetch) << end.message().data();
        ASSERT_EQ(got.size(), sizes.size());
        for (size_t k = 0; k < sizes.size(); ++k) {
            EXPECT_EQ(got[k][1].asString().length(), sizes[k]);
            EXPECT_EQ(got[k][1].asString(), text(sizes[k]).c_str());
            EXPECT_EQ(got[k][2].asBlob(), JXDBBlob(text(sizes[k]).data(), static_cast<unsigned>(sizes[k])));
        }
    }
    // Bound by the text limit, not by what the columns are described as (2^31-1 bytes).
    JXDBResult result = database.executeSql("select t, i from tx", connection);
    JXDBTable table = result.table();
    EXPECT_EQ(table.schema()[0].storageLength(), 0x7fffffffu);
    JXDBSybCtLibSystemHandle* h = handle();
    JXDBStatus status;
    JXDBSybCtLibCallWrapper wrapper(h->cscontext(), h->csconn(), &status);
    // Built on the command that still has the result pending, to see how large its elements are
    // made. The text element is one byte longer than the image element.
    JXDBSybCtLibDataSink sink(JXDBSybCtLibDataSink::ReaderOp, connection, h->cscommand(), table.schema());
    EXPECT_EQ(sink.data(0)->elementLength(), JXDBSybCtLibSystemHandle::DefaultTextLimit + 1);
    EXPECT_EQ(sink.data(1)->elementLength(), JXDBSybCtLibSystemHandle::DefaultTextLimit);
    EXPECT_EQ(sink.bind(), 1);
}

TEST_F(SybaseWholeValuesTest, AValuePastTheTextLimitStopsTheReaderAfterTheRowsBeforeIt)
{
    // With a limit of 1000, the first three rows fit and the fourth, with 1001 bytes, does not.
    // The fifth would fit again, but reading has stopped by then.
    makeTexts({10, 999, 1000, 1001, 20, 5000});
    ASSERT_TRUE(handle()->textLimit(1000).isValid());
    for (const char* column : {"t", "i"}) {
        // With 10 rows per fetch, the value that is too long arrives in the same batch as the good
        // rows before it, and these must still be handed out.
        for (long perFetch : {10L, 1L}) {
            SCOPED_TRACE(testing::Message() << column << ", " << perFetch << " rows per fetch");
            handle()->rowsPerFetch(perFetch);
            JXDBStatus end;
            auto got = rows(std::string("select id, ") + column + " from tx order by id", &end);
            // Values of up to the limit are whole; the first longer one ends the rows.
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[2][1].isNull(), false);
            EXPECT_EQ(got[2][0].asLong(), 3);
            // The end is an error and not EndOfFetch, so a caller can tell a stopped read from a
            // complete one.
            EXPECT_EQ(end.errorCode(), JXDBStatus::VendorLib);
            EXPECT_TRUE(end.message().contains((std::string("value of column ") + column + " longer").c_str()))
                << end.message().data();
            EXPECT_TRUE(end.message().contains("text limit of 1000 bytes")) << end.message().data();
        }
    }
    // A larger limit reads them all, with the server told at once.
    ASSERT_TRUE(handle()->textLimit(6000).isValid());
    JXDBStatus end;
    EXPECT_EQ(rows("select id, t, i from tx order by id", &end).size(), 6u);
    EXPECT_EQ(end.errorCode(), JXDBStatus::EndOfFetch) << end.message().data();
}

TEST_F(SybaseWholeValuesTest, AValueLongerThanItsBoundElementIsNeverHandedOutCut)
{
    run("create table v (id int not null, s varchar(40) null)");
    run("insert into v values (1, 'short'); insert into v values (2, '" + text(30) + "'); "
        "insert into v values (3, 'x')");
    JXDBResult result = database.executeSql("select s from v order by id", connection);
    JXDBTable table = result.table();
    ASSERT_TRUE(table.isValid());
    // A column bound shorter than its values: the rows that fit come out, the first that does not
    // fails, naming the column.
    JXDBSchema narrow;
    JXDBColumn described = table.schema()[0];
    // Same column, but with a length of 10 in place of the declared 40: the 5 characters of short
    // fit, the 30 of row 2 do not.
    narrow.appendColumn(JXDBColumn(described.name(), described.type(), 10, described.nativeType(),
                                   described.precision(), described.scale(), 1, JXDBColumn::NoParamType));
    JXDBSybCtLibSystemHandle* h = handle();
    JXDBStatus status;
    JXDBSybCtLibCallWrapper wrapper(h->cscontext(), h->csconn(), &status);
    JXDBSybCtLibDataSink sink(JXDBSybCtLibDataSink::ReaderOp, connection, h->cscommand(), narrow);
    ASSERT_EQ(sink.bind(), 1);
    JXDBShiftableRow row;
    ASSERT_EQ(sink.fetchRow(&row), CS_SUCCEED);
    EXPECT_EQ(row.value(0).asString(), "short");
    // Emptied first, so that the zero entries below prove that the failed fetch added nothing to
    // the row.
    row.clear();
    EXPECT_EQ(sink.fetchRow(&row), CS_ROW_FAIL);
    EXPECT_EQ(row.entries(), 0u);
    // The index of the column that was cut, counted from 0.
    EXPECT_EQ(sink.cutColumn(), 0);
    EXPECT_FALSE(status.isValid());  // Client-Library reported the cut as well
    // A cut value spoils its own row only; the sink can go on to the next one.
    ASSERT_EQ(sink.fetchRow(&row), CS_SUCCEED);
    EXPECT_EQ(row.value(0).asString(), "x");
}

TEST_F(SybaseWholeValuesTest, DeclaredLengthsAreKeptByTheServer)
{
    run("create table d (id int not null, s varchar(40) null, b varbinary(4) null)");
    // Both values are too long for their columns: the server keeps 40 of the 100 characters and 4
    // of the 5 bytes.
    run("insert into d values (1, '" + text(100) + "', 0x0102030405)");
    // 16 MB for a column of 40 characters; the huge statement must go through and leave the same
    // 40 characters as row 1.
    run("insert into d values (2, '" + text(16 * 1024 * 1024) + "', null)");
    EXPECT_EQ(server->query("select length(s), length(b) from d where id = 1"),
              (ServerRows{{std::string("40"), std::string("4")}}));
    EXPECT_EQ(server->query("select length(s) from d where id = 2"), (ServerRows{{std::string("40")}}));
    JXDBStatus end;
    auto got = rows("select s, b from d order by id", &end);
    EXPECT_EQ(end.errorCode(), JXDBStatus::EndOfFetch) << end.message().data();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0].asString(), text(40).c_str());
    EXPECT_EQ(got[0][1].asBlob(), JXDBBlob("\x01\x02\x03\x04", 4));
    EXPECT_EQ(got[1][0].asString(), text(40).c_str());
}

TEST_F(SybaseWholeValuesTest, TextsShapedLikeDatesStayTextsWhileDateTimesCompareAsDateTimes)
{
    run("create table w (id int not null, note varchar(30) null, born datetime null)");
    const JXDBPhraseBook& book = database.phraseBook();
    JXDBDateTime born(1999, 12, 31, 0, 0, 0);
    const std::string literal = JXDBValue(born).asString(book).data();
    // The literal is expected to carry its quotes. The statement below relies on them, and the
    // comparison after it strips them with substr.
    ASSERT_EQ(literal.front(), '\'');
    // The same literal goes into a varchar and a datetime column: the first must keep the text as
    // written, the second must turn it into a date.
    run("insert into w values (1, " + literal + ", " + literal + ")");
    run("insert into w values (2, '1999/12/31', '2001/01/15 10:20:30:500')");
    EXPECT_EQ(server->query("select note, born from w order by id"),
              (ServerRows{{literal.substr(1, literal.size() - 2), std::string("1999-12-31 00:00:00.000")},
                          {std::string("1999/12/31"), std::string("2001-01-15 10:20:30.500")}}));
    auto got = rows("select note, born from w order by id");
    ASSERT_EQ(got.size(), 2u);
    // The reader must go by the column's type and not by the look of the text.
    EXPECT_EQ(got[1][0].asString(), "1999/12/31");
    EXPECT_EQ(got[0][1].asDateTime(), born);
    // The core's selector compares a date-time column with its date-time literal.
    JXDBTable table = database.table("w");
    // Only row 1 was born on 1999-12-31; row 2 has a date in 2001, so the condition selects a
    // single row.
    JXDBSelector selector = database.selector(table["born"] == JXDBExpr(JXDBValue(born), 1));
    selector << table["id"];
    JXDBReader reader = selector.reader(connection);
    // The first call moves to the row; it has to succeed before anything is extracted with >>.
    ASSERT_TRUE(reader()) << reader.status().message().data();
    int id = 0;
    reader >> id;
    EXPECT_EQ(id, 1);
    EXPECT_FALSE(reader());
}

}  // namespace
