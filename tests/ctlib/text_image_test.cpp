// Text and image values through text pointers: the descriptor of a selected value, new values
// of 100 kB, 1 MB and more sent whole on a second connection or on the same command, read back
// byte for byte; and every way a send is refused without writing anything.
#include <chrono>
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

// Builds image and text values, writes them through the descriptors of selected columns and checks
// what arrived. descriptors() runs a select to its end and returns copies of its CS_IODESC
// structures; send() takes one by value, fills in the length and sends the bytes. Results are
// checked by two routes: stored() queries the database directly, and readBack() fetches the value
// through the client calls. messageNumbers() empties the inbox, so each check of messages covers
// only what came since the one before.
std::string pattern(size_t size, unsigned seed) {
  std::string out(size, '\0');
  unsigned x = seed;
  for (size_t k = 0; k < size; ++k) {
    // Unsigned arithmetic wraps, so a seed gives the same bytes on each run. Seed 7 first gives x
    // = 3429651764, whose bits 16 to 23 make the byte 108.
    x = x * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so the byte is taken from higher
    // up.
    out[k] = static_cast<char>(x >> 16);
  }
  return out;
}

// Gives lower-case letters only: a, h, o and so on in steps of 7. The k / 13 term shifts the run
// by one letter every 13 places, so it repeats after 169 letters instead of 26, and a lost or
// moved block shows up in a comparison.
std::string textPattern(size_t size) {
  std::string out(size, ' ');
  for (size_t k = 0; k < size; ++k) out[k] = static_cast<char>('a' + (k * 7 + k / 13) % 26);
  return out;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The loop variable must be unsigned: a byte such as 0xe9 would be negative in a signed char and
  // index outside digits. Here it gives digits[14] and digits[9], "e9".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

class TextImageTest : public ConnectedTest {
 protected:
  // Row 1 holds the same four bytes in both columns, row 2 holds nulls and so has no text
  // pointers, and row 3 has a one-byte image and a one-letter text.
  void SetUp() override {
    ConnectedTest::SetUp();
    ASSERT_EQ(run(cmd_,
                  "create table doc (k int, img image null, txt text null, n int null);"
                  "insert doc values (1, 0x61626364, 'abcd', 10);"
                  "insert doc values (2, null, null, 20);"
                  "insert doc values (3, 0x00, 'x', 30)")
                  .lastRc,
              CS_END_RESULTS);
    inbox(conn_).take();
  }

  // Sends a SELECT and reads the descriptors of every column of every row, as the library does:
  // fetch with nothing bound, a read of 0 bytes, then CS_GET.
  std::vector<std::vector<CS_IODESC>> descriptors(CS_COMMAND* cmd, const std::string& sql) {
    std::vector<std::vector<CS_IODESC>> out;
    EXPECT_EQ(ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    EXPECT_EQ(ct_send(cmd), CS_SUCCEED);
    CS_INT type = 0;
    while (ct_results(cmd, &type) == CS_SUCCEED) {
      // Results without rows, such as CS_CMD_DONE, are passed over. The walk still goes on to its
      // end, so the command is free when the descriptors are returned.
      if (type != CS_ROW_RESULT) continue;
      CS_INT columns = 0;
      ct_res_info(cmd, CS_NUMDATA, &columns, sizeof columns, nullptr);
      while (ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr) == CS_SUCCEED) {
        std::vector<CS_IODESC> row;
        for (CS_INT item = 1; item <= columns; ++item) {
          char none[1];
          // CS_GET fails for an item that has not been read, and a read of 0 bytes is enough to
          // satisfy it. The return code is ignored, as only the descriptor matters here.
          ct_get_data(cmd, item, none, 0, nullptr);
          CS_IODESC io;
          std::memset(&io, 0, sizeof io);
          EXPECT_EQ(ct_data_info(cmd, CS_GET, item, &io), CS_SUCCEED);
          row.push_back(io);
        }
        out.push_back(row);
      }
    }
    return out;
  }

  // Sends a value through a descriptor; the result walk ("SUCCEED(1) DONE(1) END") or "refused".
  std::string send(CS_COMMAND* cmd, CS_IODESC io, const std::string& value, size_t pieces = 1) {
    // io is a copy, so the caller can send through the same descriptor again. The length must
    // equal the bytes sent below, or ct_send refuses the value.
    io.total_txtlen = static_cast<CS_INT>(value.size());
    io.log_on_update = CS_TRUE;
    // Clears whatever an earlier command left pending before a new one is set up.
    EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
    EXPECT_EQ(ct_command(cmd, CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA), CS_SUCCEED);
    // The descriptor must be set before any data: ct_send_data fails without one.
    EXPECT_EQ(ct_data_info(cmd, CS_SET, CS_UNUSED, &io), CS_SUCCEED);
    // Adding 1 keeps the step above zero and the number of calls within pieces. For 2097157 bytes
    // in 7 pieces the step is 299594: six full pieces and a last one of 299593. An empty value
    // makes no call at all.
    const size_t step = value.size() / pieces + 1;
    for (size_t at = 0; at < value.size(); at += step) {
      const size_t n = std::min(step, value.size() - at);
      EXPECT_EQ(ct_send_data(cmd, const_cast<char*>(value.data() + at), static_cast<CS_INT>(n)), CS_SUCCEED);
    }
    // A failure here leaves no results to walk. An error found by the server comes back as "FAIL
    // DONE(-1) END" instead.
    if (ct_send(cmd) != CS_SUCCEED) return "refused";
    return walk(cmd).sequence();
  }

  std::optional<std::string> stored(const std::string& sql) {
    ctlibtest::QueryResult r = ctlibtest::query(kServer, "appdb", sql);
    EXPECT_TRUE(r.ok) << r.error;
    // A wrong number of rows becomes a marker text that fails the caller's comparison and shows
    // the count. A null value comes back as an empty optional.
    if (r.rows.size() != 1) return std::string("<rows: ") + std::to_string(r.rows.size()) + ">";
    return r.rows[0][0];
  }

  // Reads a value back through Client-Library, in pieces of `piece` bytes.
  std::string readBack(CS_COMMAND* cmd, const std::string& sql, CS_INT piece) {
    // The session's text size would otherwise cut the value. The limit must be raised before the
    // select and exceeds the largest value used here, 2097157 bytes.
    EXPECT_EQ(run(cmd, "set textsize 4000000").lastRc, CS_END_RESULTS);
    EXPECT_EQ(ct_command(cmd, CS_LANG_CMD, const_cast<char*>(sql.c_str()), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    EXPECT_EQ(ct_send(cmd), CS_SUCCEED);
    CS_INT type = 0;
    std::string value;
    EXPECT_EQ(ct_results(cmd, &type), CS_SUCCEED);
    EXPECT_EQ(ct_fetch(cmd, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
    std::vector<char> buffer(static_cast<size_t>(piece));
    CS_RETCODE rc;
    do {
      CS_INT got = 0;
      rc = ct_get_data(cmd, 1, buffer.data(), piece, &got);
      // The bytes are appended before rc is tested, because the last piece arrives together with
      // CS_END_DATA. A value of 102401 bytes read by 30000 takes four calls, the last giving
      // 12401.
      value.append(buffer.data(), static_cast<size_t>(got));
    } while (rc == CS_SUCCEED);
    EXPECT_EQ(rc, CS_END_DATA);
    EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
    return value;
  }

  std::vector<CS_INT> messageNumbers(CS_CONNECTION* connection) {
    std::vector<CS_INT> numbers;
    for (const Message& m : inbox(connection).take()) numbers.push_back(m.number);
    return numbers;
  }
};

TEST_F(TextImageTest, ADescriptorNamesTheValueAndItsPointer) {
  std::vector<std::vector<CS_IODESC>> d = descriptors(cmd_, "select img, txt from doc where k = 1");
  ASSERT_EQ(d.size(), 1u);
  const CS_IODESC& img = d[0][0];
  EXPECT_EQ(img.iotype, CS_IODATA);
  EXPECT_EQ(img.datatype, CS_IMAGE_TYPE);
  EXPECT_EQ(img.usertype, 20);
  // The name is table and column joined by a dot, and its length is taken from namelen rather than
  // from a terminator.
  EXPECT_EQ(std::string(img.name, static_cast<size_t>(img.namelen)), "doc.img");
  EXPECT_EQ(img.total_txtlen, 4);
  EXPECT_EQ(img.textptrlen, CS_TP_SIZE);
  EXPECT_EQ(img.timestamplen, CS_TS_SIZE);
  const CS_IODESC& txt = d[0][1];
  EXPECT_EQ(txt.datatype, CS_TEXT_TYPE);
  EXPECT_EQ(txt.usertype, 19);
  EXPECT_EQ(std::string(txt.name, static_cast<size_t>(txt.namelen)), "doc.txt");
  EXPECT_EQ(txt.textptrlen, CS_TP_SIZE);
  // Two values have two pointers.
  EXPECT_NE(std::memcmp(img.textptr, txt.textptr, CS_TP_SIZE), 0);
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{});
}

TEST_F(TextImageTest, NoPointerUntilTheColumnIsWritten) {
  std::vector<std::vector<CS_IODESC>> d = descriptors(cmd_, "select img, txt from doc where k = 2");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0][0].textptrlen, 0);
  EXPECT_EQ(d[0][0].timestamplen, 0);
  EXPECT_EQ(d[0][1].textptrlen, 0);
  // Sending through no pointer is refused: nothing written, the command idle again.
  EXPECT_EQ(send(cmd_, d[0][0], "new"), "refused");
  EXPECT_EQ(messageNumbers(conn_).size(), 1u);
  EXPECT_EQ(stored("SELECT img IS NULL FROM doc WHERE k = 2"), std::string("1"));
  EXPECT_EQ(run(cmd_, "update doc set img = 0x01 where k = 2").sequence(), "SUCCEED(1) DONE(1) END");
  // The descriptor read earlier has no pointer in it, so a new one is needed after the update.
  d = descriptors(cmd_, "select img from doc where k = 2");
  EXPECT_EQ(d[0][0].textptrlen, CS_TP_SIZE);
  EXPECT_EQ(send(cmd_, d[0][0], "new"), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(stored("SELECT hex(img) FROM doc WHERE k = 2"), std::string("6E6577"));
  // Expressions and joins have no pointer either.
  d = descriptors(cmd_, "select convert(image, img) from doc where k = 1");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0][0].textptrlen, 0);
  d = descriptors(cmd_, "select a.img from doc a, doc b where a.k = b.k and a.k = 1");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0][0].textptrlen, 0);
}

TEST_F(TextImageTest, LargeValuesGoWholeThroughASecondConnection) {
  // The library's way: descriptors read on the first connection while its rows are pending,
  // the values sent on a second.
  CS_CONNECTION* second = connect();
  ASSERT_NE(second, nullptr);
  CS_COMMAND* cmd2 = command(second);
  ASSERT_EQ(run(cmd2, "use appdb").lastRc, CS_END_RESULTS);
  inbox(second).take();
  const std::string image = pattern(100 * 1024 + 1, 7);
  const std::string text = textPattern(1024 * 1024 + 3);
  // Cleared after the second connection's "use appdb", so the entries start with the select below
  // and the two sends follow as j[1] and j[2].
  ctlibtest::clearJournal();
  const std::string select = "SELECT img, txt FROM doc WHERE k = 1";
  ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, const_cast<char*>(select.c_str()), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  CS_INT type = 0;
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_ROW_RESULT);
  int rows = 0;
  while (ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr) == CS_SUCCEED) {
    ++rows;
    for (CS_INT item = 1; item <= 2; ++item) {
      char none[1];
      ct_get_data(cmd_, item, none, 0, nullptr);
      CS_IODESC io;
      ASSERT_EQ(ct_data_info(cmd_, CS_GET, item, &io), CS_SUCCEED);
      // Each value is sent while the row it came from is still current on the first connection, so
      // the descriptor of txt is read after img has been replaced.
      EXPECT_EQ(send(cmd2, io, item == 1 ? image : text), "SUCCEED(1) DONE(1) END");
    }
  }
  EXPECT_EQ(rows, 1);
  // Uses up the remaining results so that cmd_ can take the batches of readBack().
  while (ct_results(cmd_, &type) == CS_SUCCEED) {
  }
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{});
  EXPECT_EQ(messageNumbers(second), std::vector<CS_INT>{});
  EXPECT_EQ(stored("SELECT length(img) FROM doc WHERE k = 1"), std::to_string(image.size()));
  // SQLite's hex() gives upper-case digits while hex() above gives lower-case ones, hence upper().
  EXPECT_EQ(stored("SELECT hex(img) = upper('" + hex(image) + "') FROM doc WHERE k = 1"), std::string("1"));
  EXPECT_EQ(readBack(cmd_, "select img from doc where k = 1", 30000), image);
  EXPECT_EQ(readBack(cmd_, "select txt from doc where k = 1", 65536), text);
  std::vector<ctlibtest::JournalEntry> j = ctlibtest::journal();
  ASSERT_GE(j.size(), 3u);
  EXPECT_EQ(j[1].kind, "send data");
  EXPECT_EQ(j[1].name, "doc.img");
  EXPECT_EQ(j[1].option, static_cast<CS_INT>(image.size()));
  EXPECT_EQ(j[2].name, "doc.txt");
  EXPECT_EQ(j[2].option, static_cast<CS_INT>(text.size()));
}

TEST_F(TextImageTest, TheSameCommandSendsAfterTheRowsInsideATransaction) {
  // Descriptors first, rows drained, then each value on the same command: no second connection,
  // and nothing waits on a lock of the open transaction.
  ASSERT_EQ(run(cmd_, "begin transaction").lastRc, CS_END_RESULTS);
  ASSERT_EQ(run(cmd_, "update doc set n = 11 where k = 1").sequence(), "SUCCEED(1) DONE(1) END");
  // The order by makes d[0] the descriptor of row 1 and d[1] that of row 3.
  std::vector<std::vector<CS_IODESC>> d = descriptors(cmd_, "select img from doc where k in (1, 3) order by k");
  ASSERT_EQ(d.size(), 2u);
  const std::string big = pattern(2 * 1024 * 1024 + 5, 11);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(send(cmd_, d[0][0], big, 7), "SUCCEED(1) DONE(1) END");
  // An empty value is a valid send: it stores a value of length 0, not null, as the last check
  // shows.
  EXPECT_EQ(send(cmd_, d[1][0], std::string()), "SUCCEED(1) DONE(1) END");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_EQ(run(cmd_, "commit transaction").lastRc, CS_END_RESULTS);
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{});
  EXPECT_EQ(stored("SELECT length(img) FROM doc WHERE k = 1"), std::to_string(big.size()));
  EXPECT_EQ(readBack(cmd_, "select img from doc where k = 1", 1 << 20), big);
  EXPECT_EQ(stored("SELECT length(img) FROM doc WHERE k = 3"), std::string("0"));
}

TEST_F(TextImageTest, ASecondConnectionBlockedByAnOpenTransactionFailsInTime) {
  ctlibtest::setLockTimeout(kServer, 300);
  CS_CONNECTION* second = connect();
  ASSERT_NE(second, nullptr);
  CS_COMMAND* cmd2 = command(second);
  ASSERT_EQ(run(cmd2, "use appdb").lastRc, CS_END_RESULTS);
  inbox(second).take();
  // Read before the transaction opens, so the descriptor is still current and the lock is the only
  // reason for the send to fail.
  std::vector<std::vector<CS_IODESC>> d = descriptors(cmd_, "select img from doc where k = 1");
  ASSERT_EQ(run(cmd_, "begin transaction").lastRc, CS_END_RESULTS);
  // Row 3 is changed while the send goes to row 1: an open write blocks the second connection even
  // on another row.
  ASSERT_EQ(run(cmd_, "update doc set n = 12 where k = 3").sequence(), "SUCCEED(1) DONE(1) END");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(send(cmd2, d[0][0], "late"), "FAIL DONE(-1) END");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(messageNumbers(second), std::vector<CS_INT>{12205});
  ASSERT_EQ(run(cmd_, "rollback transaction").lastRc, CS_END_RESULTS);
  EXPECT_EQ(stored("SELECT hex(img) FROM doc WHERE k = 1"), std::string("61626364"));
}

TEST_F(TextImageTest, ASendIsRefusedWholeWhenItIsNotTheValueTheDescriptorSays) {
  std::vector<std::vector<CS_IODESC>> d = descriptors(cmd_, "select img from doc where k = 1");
  CS_IODESC io = d[0][0];
  // Fewer bytes than total_txtlen: refused at ct_send.
  io.total_txtlen = 10;
  ASSERT_EQ(ct_command(cmd_, CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA), CS_SUCCEED);
  ASSERT_EQ(ct_data_info(cmd_, CS_SET, CS_UNUSED, &io), CS_SUCCEED);
  ASSERT_EQ(ct_send_data(cmd_, const_cast<char*>("12345"), 5), CS_SUCCEED);
  // More is refused at once.
  EXPECT_EQ(ct_send_data(cmd_, const_cast<char*>("123456"), 6), CS_FAIL);
  EXPECT_EQ(ct_send(cmd_), CS_FAIL);
  EXPECT_EQ(messageNumbers(conn_).size(), 2u);
  // The command is idle again.
  EXPECT_EQ(run(cmd_, "select 1").sequence(), "ROW(1) DONE(1) END");
  // ct_send_data without a descriptor, and ct_data_info CS_SET outside a send.
  ASSERT_EQ(ct_command(cmd_, CS_SEND_DATA_CMD, nullptr, CS_UNUSED, CS_COLUMN_DATA), CS_SUCCEED);
  EXPECT_EQ(ct_send_data(cmd_, const_cast<char*>("x"), 1), CS_FAIL);
  EXPECT_EQ(ct_send(cmd_), CS_FAIL);
  // The failed ct_send above ended the send command, so there is nothing to attach the descriptor
  // to. Each of the three failures leaves one message.
  EXPECT_EQ(ct_data_info(cmd_, CS_SET, CS_UNUSED, &io), CS_FAIL);
  EXPECT_EQ(messageNumbers(conn_).size(), 3u);

  // The value changed since the descriptor was read: 7124. The row is gone: 7123.
  ASSERT_EQ(run(cmd_, "update doc set img = 0x65 where k = 1").sequence(), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(send(cmd_, d[0][0], "stale"), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{7124});
  // The update made the old descriptor stale, so a new one is read to make the missing row the
  // only fault.
  d = descriptors(cmd_, "select img from doc where k = 1");
  ASSERT_EQ(run(cmd_, "delete doc where k = 1").sequence(), "SUCCEED(1) DONE(1) END");
  EXPECT_EQ(send(cmd_, d[0][0], "gone"), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{7123});
  // A descriptor whose name is another column's is refused too.
  d = descriptors(cmd_, "select img from doc where k = 3");
  CS_IODESC other = d[0][0];
  // Both names are 7 bytes long, so namelen still fits after the overwrite.
  std::memcpy(other.name, "doc.txt", 7);
  EXPECT_EQ(send(cmd_, other, "wrong"), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(conn_), std::vector<CS_INT>{7123});
  // Checks both columns at once: neither the one the pointer belongs to nor the one named was
  // written.
  EXPECT_EQ(stored("SELECT hex(img) || '/' || txt FROM doc WHERE k = 3"), std::string("00/x"));
}

TEST_F(TextImageTest, GetDataReadsInPiecesAndDescribesOnlyWhatItRead) {
  ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, const_cast<char*>("select txt, n, img from doc where k = 1"), CS_NULLTERM,
                       CS_UNUSED),
            CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  CS_INT type = 0;
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  char piece[3] = {};
  CS_INT got = 0;
  // Before a row is fetched.
  EXPECT_EQ(ct_get_data(cmd_, 1, piece, 3, &got), CS_FAIL);
  ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
  CS_IODESC io;
  EXPECT_EQ(ct_data_info(cmd_, CS_GET, 1, &io), CS_FAIL);  // not read yet
  EXPECT_EQ(ct_get_data(cmd_, 1, piece, 3, &got), CS_SUCCEED);
  EXPECT_EQ(std::string(piece, static_cast<size_t>(got)), "abc");
  // The single byte left over from "abcd" comes with CS_END_ITEM, as further columns follow. The
  // last column ends with CS_END_DATA.
  EXPECT_EQ(ct_get_data(cmd_, 1, piece, 3, &got), CS_END_ITEM);
  EXPECT_EQ(std::string(piece, static_cast<size_t>(got)), "d");
  EXPECT_EQ(ct_data_info(cmd_, CS_GET, 1, &io), CS_SUCCEED);
  // An int column has no bytes to read, and no descriptor.
  EXPECT_EQ(ct_get_data(cmd_, 2, piece, 3, &got), CS_FAIL);
  EXPECT_EQ(ct_get_data(cmd_, 3, piece, 3, &got), CS_SUCCEED);
  EXPECT_EQ(ct_get_data(cmd_, 1, piece, 3, &got), CS_FAIL);  // back to an earlier item
  // The refused step back to item 1 did not disturb item 3, whose reading goes on at its fourth
  // byte.
  EXPECT_EQ(ct_get_data(cmd_, 3, piece, 3, &got), CS_END_DATA);
  EXPECT_EQ(std::string(piece, static_cast<size_t>(got)), "d");
  // One message for each CS_FAIL above: the read before the fetch, the early CS_GET, the int
  // column and the step back.
  EXPECT_EQ(messageNumbers(conn_).size(), 4u);
  EXPECT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(ctlibtest::misuseCount(), 0);
}

}  // namespace
}  // namespace ctlibtests
