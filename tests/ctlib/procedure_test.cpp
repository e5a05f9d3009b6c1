// Stored procedures: made by CREATE PROCEDURE (groups too) and kept in the catalog, called as RPCs
// with ct_param (parameters by name, defaults, the server's errors), their bodies run (result
// sets, assignments, return, raiserror, print), their results in either order, system
// procedures in sybsystemprocs, native procedures, and EXEC in a batch.
#include <cstring>

#include "client_fixture.h"

namespace ctlibtests {
namespace {

// One RPC parameter.
struct Arg {
  // Left empty, the parameter is matched by its position.
  std::string name;
  CS_INT datatype = CS_INT_TYPE;
  std::vector<char> bytes;  // the value as the datatype holds it
  bool isNull = false;
  // Chooses CS_RETURN over CS_INPUTVALUE. Without it even a parameter declared as output does not
  // come back.
  bool output = false;

  static Arg integer(const std::string& name, CS_INT value, bool output = false) {
    Arg a;
    a.name = name;
    a.bytes.resize(sizeof value);
    std::memcpy(a.bytes.data(), &value, sizeof value);
    a.output = output;
    return a;
  }
  // Stores the characters without a terminator, so the length sent is that of the string, and zero
  // bytes inside survive. With CS_BINARY_TYPE the same function makes binary values.
  static Arg text(const std::string& name, const std::string& value, CS_INT datatype = CS_CHAR_TYPE) {
    Arg a;
    a.name = name;
    a.datatype = datatype;
    a.bytes.assign(value.begin(), value.end());
    return a;
  }
  // Copies the object's memory as it is, so T has to be a plain C type whose layout is that of
  // datatype; its size becomes the length sent. A CS_DATETIME or CS_NUMERIC struct works, a
  // std::string would not.
  template <typename T>
  static Arg fixed(const std::string& name, CS_INT datatype, const T& value, bool output = false) {
    Arg a;
    a.name = name;
    a.datatype = datatype;
    a.bytes.resize(sizeof value);
    std::memcpy(a.bytes.data(), &value, sizeof value);
    a.output = output;
    return a;
  }
  static Arg null(const std::string& name, CS_INT datatype, bool output = false) {
    Arg a;
    a.name = name;
    a.datatype = datatype;
    a.isNull = true;
    a.output = output;
    return a;
  }
};

class ProcedureTest : public ConnectedTest {
 protected:
  // For a given @a, p selects the matching row of t, sets @b to twice @a and returns 7. The unique
  // index tk is what makes a second row with the same k fail in a later test.
  void SetUp() override {
    ConnectedTest::SetUp();
    ASSERT_EQ(run(cmd_,
                  "create table t (k int, v varchar(10) null); create unique index tk on t (k);"
                  "insert t values (1, 'one'); insert t values (2, 'two'); insert t values (3, 'three')")
                  .lastRc,
              CS_END_RESULTS);
    // As the library's createProcedure writes it: no parentheses, blanks, OUT.
    ASSERT_EQ(run(cmd_, "CREATE PROCEDURE p @a int  , @b int   OUT AS select k, v from t where k = @a; "
                        "select @b = @a * 2; return 7")
                  .sequence(),
              "SUCCEED(-1) DONE(-1) END");
    // Takes away what the set-up itself left, so that tests can ask for an exact list of messages
    // and an exact number of journal entries.
    inbox(conn_).take();
    ctlibtest::clearJournal();
  }

  // Sends an RPC as the library does and walks its results.
  BatchResult rpc(CS_COMMAND* cmd, const std::string& name, const std::vector<Arg>& args) {
    // Clears whatever an earlier use of the command left pending, as a new command could not be
    // started over it. EXPECT is used here and below because ASSERT cannot return from a function
    // with a result.
    EXPECT_EQ(ct_cancel(nullptr, cmd, CS_CANCEL_ALL), CS_SUCCEED);
    EXPECT_EQ(ct_command(cmd, CS_RPC_CMD, const_cast<char*>(name.c_str()), CS_NULLTERM, CS_NO_RECOMPILE), CS_SUCCEED);
    for (const Arg& a : args) {
      CS_DATAFMT f = makeFormat(a.datatype, static_cast<CS_INT>(a.bytes.size()));
      std::memcpy(f.name, a.name.data(), a.name.size());
      f.namelen = static_cast<CS_INT>(a.name.size());
      f.status = a.output ? CS_RETURN : CS_INPUTVALUE;
      // A copy that can be written to, as ct_param takes a plain pointer. It lives for one round
      // only and is gone before ct_send, which works because ct_param copies the value when
      // called.
      std::vector<char> data = a.bytes;
      EXPECT_EQ(ct_param(cmd, &f, data.empty() ? nullptr : data.data(), static_cast<CS_INT>(data.size()),
                         a.isNull ? -1 : 0),
                CS_SUCCEED)
          << a.name;
    }
    BatchResult r;
    if (ct_send(cmd) != CS_SUCCEED) return r;
    return walk(cmd);
  }
  BatchResult rpc(const std::string& name, const std::vector<Arg>& args) { return rpc(cmd_, name, args); }

  // The rows of the first result of a type.
  static std::vector<Row> rowsOf(const BatchResult& r, CS_INT type) {
    for (const Step& s : r.steps) {
      if (s.type == type) return s.rows;
    }
    return {};
  }

  std::vector<Message> messages() { return inbox(conn_).take(); }
  std::vector<CS_INT> messageNumbers() {
    std::vector<CS_INT> numbers;
    for (const Message& m : messages()) numbers.push_back(m.number);
    return numbers;
  }
};

TEST_F(ProcedureTest, AnRpcGivesItsRowsParametersAndStatusWithoutCommandSucceed) {
  // With @a = 2 the select gives ROW(1) DONE(1). The assignment to @b gives no result of its own
  // but comes back as PARAM with 4, the return as STATUS with 7, and DONE(-1) closes the call. No
  // SUCCEED appears, unlike for a batch without rows.
  BatchResult r = rpc("p", {Arg::integer("@a", 2), Arg::integer("@b", 0, true)});
  EXPECT_EQ(r.sequence(), "ROW(1) DONE(1) PARAM(1) STATUS(1) DONE(-1) END");
  EXPECT_EQ(r.rows(0), (std::vector<Row>{Row{"2", "two"}}));
  EXPECT_EQ(rowsOf(r, CS_PARAM_RESULT), (std::vector<Row>{Row{"4"}}));
  EXPECT_EQ(rowsOf(r, CS_STATUS_RESULT), (std::vector<Row>{Row{"7"}}));
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{});
  // The parameter result is named and typed as the parameter is declared.
  ASSERT_EQ(ct_command(cmd_, CS_RPC_CMD, const_cast<char*>("p"), CS_NULLTERM, CS_NO_RECOMPILE), CS_SUCCEED);
  CS_INT a = 3, b = 0;
  // The call is made again step by step so that ct_describe can be asked while the parameter
  // result is current. The format is reused: @b is as long as @a, so namelen stays 2.
  CS_DATAFMT f = makeFormat(CS_INT_TYPE, 4);
  std::strcpy(f.name, "@a");
  f.namelen = 2;
  f.status = CS_INPUTVALUE;
  ASSERT_EQ(ct_param(cmd_, &f, &a, 4, 0), CS_SUCCEED);
  std::strcpy(f.name, "@b");
  f.status = CS_RETURN;
  ASSERT_EQ(ct_param(cmd_, &f, &b, 4, 0), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  CS_INT type = 0;
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_ROW_RESULT);
  ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_CURRENT), CS_SUCCEED);
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_CMD_DONE);
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_PARAM_RESULT);
  CS_DATAFMT described;
  ASSERT_EQ(ct_describe(cmd_, 1, &described), CS_SUCCEED);
  EXPECT_EQ(std::string(described.name), "@b");
  EXPECT_EQ(described.datatype, CS_INT_TYPE);
  ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);

  // The journal shows the RPC and its parameters.
  std::vector<ctlibtest::JournalEntry> j = ctlibtest::journal();
  // Two entries, one for each of the two calls: creating p was cleared from the journal in SetUp,
  // and the cancels leave no entry.
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0].kind, "rpc");
  EXPECT_EQ(j[0].name, "p");
  ASSERT_EQ(j[0].parameters.size(), 2u);
  EXPECT_EQ(j[0].parameters[0].name, "@a");
  EXPECT_EQ(j[0].parameters[0].value, std::string("2"));
  EXPECT_EQ(j[0].parameters[1].status, CS_RETURN);
}

TEST_F(ProcedureTest, TheStatusComesFirstWhenTheServerIsSetSo) {
  ctlibtest::setStatusBeforeParameters(kServer, true);
  EXPECT_EQ(rpc("p", {Arg::integer("@a", 1), Arg::integer("@b", 0, true)}).sequence(),
            "ROW(1) DONE(1) STATUS(1) PARAM(1) DONE(-1) END");
  ctlibtest::setStatusBeforeParameters(kServer, false);
  // An output parameter passed without CS_RETURN does not come back.
  EXPECT_EQ(rpc("p", {Arg::integer("@a", 1), Arg::integer("@b", 0)}).sequence(), "ROW(1) DONE(1) STATUS(1) DONE(-1) END");
}

TEST_F(ProcedureTest, ParametersAreMatchedByNameWithDefaultsAndTheServersErrors) {
  ASSERT_EQ(run(cmd_, "create procedure d @x int = 5, @y varchar(10) = 'dflt', @z int output as "
                      "select @z = @x; select @y")
                .lastRc,
            CS_END_RESULTS);
  // Any order, and defaults for the rest.
  BatchResult r = rpc("d", {Arg::integer("@z", 0, true)});
  // Neither @x nor @y was sent: @y shows its default, and @z, set from @x, brings back the default
  // 5.
  EXPECT_EQ(r.rows(0), (std::vector<Row>{Row{"dflt"}}));
  EXPECT_EQ(rowsOf(r, CS_PARAM_RESULT), (std::vector<Row>{Row{"5"}}));
  // Sent as @y, @x, @z though declared as @x, @y, @z, so only the names can match them.
  r = rpc("d", {Arg::text("@y", "given"), Arg::integer("@x", 9), Arg::integer("@z", 0, true)});
  EXPECT_EQ(r.rows(0), (std::vector<Row>{Row{"given"}}));
  EXPECT_EQ(rowsOf(r, CS_PARAM_RESULT), (std::vector<Row>{Row{"9"}}));
  // By position.
  r = rpc("d", {Arg::integer("", 11), Arg::text("", "pos"), Arg::integer("", 0, true)});
  EXPECT_EQ(rowsOf(r, CS_PARAM_RESULT), (std::vector<Row>{Row{"11"}}));
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{});
  // The server's errors: nothing runs, no status.
  struct Case {
    const char* name;
    std::vector<Arg> args;
    CS_INT number;
  } cases[] = {
      {"nosuch", {}, 2812},
      {"p", {Arg::integer("@a", 1), Arg::integer("@b", 0), Arg::integer("@c", 0)}, 8145},
      {"p", {Arg::integer("@b", 0, true)}, 201},
      {"p", {Arg::text("@a", "x"), Arg::integer("@b", 0)}, 257},
  };
  // Each case is one way to be refused before the body runs: 2812 for a procedure that does not
  // exist, 8145 for a parameter p does not declare, 201 for @a missing without a default, and 257
  // for text sent to an int.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(rpc(c.name, c.args).sequence(), "FAIL DONE(-1) END");
    std::vector<Message> m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].number, c.number);
    EXPECT_EQ(m[0].severity, 16);
  }
}

TEST_F(ProcedureTest, EveryTypeGoesInAndComesBackAsDeclared) {
  ASSERT_EQ(run(cmd_,
                "create procedure types @i int, @s smallint, @ti tinyint, @vc varchar(5), @bi binary(4), "
                "@dt datetime, @sdt smalldatetime, @n decimal(10,2), @m money, @f float, @bt bit, "
                "@o numeric(10,2) output as select @i, @s, @ti, @vc, @bi, @dt, @sdt, @n, @m, @f, @bt; "
                "select @o = @n * 2")
                .lastRc,
            CS_END_RESULTS);
  // @sdt is smalldatetime but is sent as a full CS_DATETIME, so the server has to round it to
  // minutes: 10:20:40 comes back as 10:21:00. The other value keeps its 500 milliseconds as
  // datetime.
  CS_DATETIME dt{};
  CS_DATETIME sdt{};
  {
    CS_DATAFMT from = makeFormat(CS_CHAR_TYPE, CS_NULLTERM);
    CS_DATAFMT to = makeFormat(CS_DATETIME_TYPE, 8);
    char text1[] = "01/15/2001 10:20:30:500";
    char text2[] = "01/15/2001 10:20:40:000";
    ASSERT_EQ(cs_convert(context_, &from, text1, &to, &dt, nullptr), CS_SUCCEED);
    ASSERT_EQ(cs_convert(context_, &from, text2, &to, &sdt, nullptr), CS_SUCCEED);
  }
  CS_NUMERIC n{};
  CS_NUMERIC m{};
  {
    CS_DATAFMT from = makeFormat(CS_CHAR_TYPE, CS_NULLTERM);
    CS_DATAFMT to = makeFormat(CS_DECIMAL_TYPE, sizeof n);
    to.precision = 10;
    to.scale = 2;
    char half[] = "0.5";
    ASSERT_EQ(cs_convert(context_, &from, half, &to, &n, nullptr), CS_SUCCEED);
    to.precision = 19;
    to.scale = 4;
    char money[] = "1.2345";
    ASSERT_EQ(cs_convert(context_, &from, money, &to, &m, nullptr), CS_SUCCEED);
  }
  const CS_SMALLINT s = -7;
  const CS_SMALLINT ti = 200;  // sent as CS_SMALLINT, as the library binds tinyints
  const CS_FLOAT f = 2.25;
  const CS_SMALLINT bit = 1;
  // Several values do not fit their parameter as sent. The eight characters of @vc are cut to
  // abcde for varchar(5), and the three bytes of @bi come back as 010203 without filling up
  // binary(4). @o goes in as null and comes back as 0.50 * 2 = 1.00.
  BatchResult r = rpc("types", {Arg::integer("@i", -12), Arg::fixed("@s", CS_SMALLINT_TYPE, s),
                                Arg::fixed("@ti", CS_SMALLINT_TYPE, ti), Arg::text("@vc", "abcdefgh"),
                                Arg::text("@bi", std::string("\x01\x02\x03", 3), CS_BINARY_TYPE),
                                Arg::fixed("@dt", CS_DATETIME_TYPE, dt), Arg::fixed("@sdt", CS_DATETIME_TYPE, sdt),
                                Arg::fixed("@n", CS_DECIMAL_TYPE, n), Arg::fixed("@m", CS_DECIMAL_TYPE, m),
                                Arg::fixed("@f", CS_FLOAT_TYPE, f), Arg::fixed("@bt", CS_SMALLINT_TYPE, bit),
                                Arg::null("@o", CS_DECIMAL_TYPE, true)});
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{});
  EXPECT_EQ(r.rows(0), (std::vector<Row>{Row{"-12", "-7", "200", "abcde", "010203", "2001/01/15 10:20:30:500",
                                             "2001/01/15 10:21:00:000", "0.50", "1.2345", "2.25", "1"}}));
  EXPECT_EQ(rowsOf(r, CS_PARAM_RESULT), (std::vector<Row>{Row{"1.00"}}));
  // NULL in, NULL out.
  r = rpc("types", {Arg::null("@i", CS_INT_TYPE), Arg::null("@s", CS_SMALLINT_TYPE), Arg::null("@ti", CS_SMALLINT_TYPE),
                    Arg::null("@vc", CS_CHAR_TYPE), Arg::null("@bi", CS_BINARY_TYPE), Arg::null("@dt", CS_DATETIME_TYPE),
                    Arg::null("@sdt", CS_DATETIME_TYPE), Arg::null("@n", CS_DECIMAL_TYPE),
                    Arg::null("@m", CS_DECIMAL_TYPE), Arg::null("@f", CS_FLOAT_TYPE), Arg::null("@bt", CS_SMALLINT_TYPE),
                    Arg::integer("@o", 0, true)});
  // All eleven selected columns are null. @o was sent as 0, yet comes back null, because null
  // times 2 is null and the assignment overwrites what was sent.
  EXPECT_EQ(r.rows(0), (std::vector<Row>{Row(11, std::nullopt)}));
  EXPECT_EQ(rowsOf(r, CS_PARAM_RESULT), (std::vector<Row>{Row{std::nullopt}}));
  // The journal shows a date-time as text.
  const std::vector<ctlibtest::JournalEntry> j = ctlibtest::journal();
  // Without this flag the checks in the loop would pass on a journal that never shows @dt. The
  // null @dt of the second call has no value and is passed over.
  bool found = false;
  for (const ctlibtest::JournalEntry& e : j) {
    for (const auto& p : e.parameters) {
      if (p.name == "@dt" && p.value) {
        found = true;
        EXPECT_EQ(*p.value, "2001/01/15 10:20:30:500");
        EXPECT_EQ(p.datatype, CS_DATETIME_TYPE);
      }
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(ProcedureTest, RaiserrorAndPrintReachTheCallerWithTheProcedureAndTheBodyGoesOn) {
  // Each statement stands on a line of its own because the messages carry the line within the
  // procedure's text: print is on 2, raiserror on 3. In both, %1! is replaced by the first
  // argument, so @k = 2 gives "starting 2".
  ASSERT_EQ(run(cmd_, "create procedure noisy @k int as\n"
                      "print 'starting %1!', @k\n"
                      "raiserror 20001 'no row %1! here', @k\n"
                      "insert t values (@k, 'dup')\n"
                      "select v from t where k = 1\n"
                      "return -3")
                .lastRc,
            CS_END_RESULTS);
  // The key 2 is already in t, so the insert breaks the unique index. Its error 2601 arrives as a
  // message, after those of print and raiserror, but the body goes on to the select and to return
  // -3, and no FAIL appears.
  BatchResult r = rpc("noisy", {Arg::integer("@k", 2)});
  EXPECT_EQ(r.sequence(), "ROW(1) DONE(1) STATUS(1) DONE(-1) END");
  EXPECT_EQ(rowsOf(r, CS_STATUS_RESULT), (std::vector<Row>{Row{"-3"}}));
  std::vector<Message> m = messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].number, 0);
  EXPECT_EQ(m[0].severity, 10);
  EXPECT_EQ(m[0].text, "starting 2");
  EXPECT_EQ(m[0].line, 2);
  EXPECT_EQ(m[1].number, 20001);
  EXPECT_EQ(m[1].severity, 16);
  EXPECT_EQ(m[1].text, "no row 2 here");
  EXPECT_EQ(m[1].line, 3);
  EXPECT_EQ(m[2].number, 2601);
  // A second execution gives its result sets again.
  EXPECT_EQ(rpc("noisy", {Arg::integer("@k", 9)}).sequence(), "ROW(1) DONE(1) STATUS(1) DONE(-1) END");
  EXPECT_EQ(messageNumbers(), (std::vector<CS_INT>{0, 20001}));
}

TEST_F(ProcedureTest, MessagesNameTheProcedure) {
  ASSERT_EQ(run(cmd_, "create procedure named as raiserror 30000 'boom'").lastRc, CS_END_RESULTS);
  // The procedure's name is in CS_SERVERMSG.proc.
  static std::string procedure;
  // The callback has to convert to a plain function pointer, so the lambda captures nothing and
  // writes to a static string. The name is taken by proclen, not by a terminator.
  auto callback = [](CS_CONTEXT*, CS_CONNECTION*, CS_SERVERMSG* msg) -> CS_RETCODE {
    procedure.assign(msg->proc, static_cast<size_t>(msg->proclen));
    return CS_SUCCEED;
  };
  // This sets the server message callback of conn_, so the message of this call goes to the lambda
  // and not to the inbox. The inner cast turns the lambda into a function pointer, which the outer
  // one can then pass as CS_VOID*.
  ASSERT_EQ(ct_callback(nullptr, conn_, CS_SET, CS_SERVERMSG_CB,
                        reinterpret_cast<CS_VOID*>(static_cast<CS_SERVERMSG_FUNC>(callback))),
            CS_SUCCEED);
  EXPECT_EQ(rpc("named", {}).sequence(), "STATUS(1) DONE(-1) END");
  EXPECT_EQ(procedure, "named");
}

TEST_F(ProcedureTest, GroupsAreKeptApartAndDropGoesWithThemAll) {
  ASSERT_EQ(run(cmd_, "create procedure p;2 @c varchar(5) as select @c").sequence(), "SUCCEED(-1) DONE(-1) END");
  BatchResult r = rpc("p;2", {Arg::text("@c", "two")});
  EXPECT_EQ(r.rows(0), (std::vector<Row>{Row{"two"}}));
  // The look-ups of the library: the text of each group, the parameters of both.
  const std::string text = "SELECT dbo.syscomments.text FROM dbo.syscomments, dbo.sysobjects, dbo.sysusers WHERE "
                           "(dbo.syscomments.id = dbo.sysobjects.id) AND ((dbo.syscomments.number = %d) AND "
                           "((dbo.sysusers.uid = dbo.sysobjects.uid) AND ((dbo.sysobjects.name = 'p') AND "
                           "((dbo.sysobjects.type = 'P') AND (dbo.sysusers.name = 'dbo'))))) ORDER BY "
                           "dbo.syscomments.colid";
  char sql[1024];
  std::snprintf(sql, sizeof sql, text.c_str(), 2);
  EXPECT_EQ(run(cmd_, sql).rows(), (std::vector<Row>{Row{"create procedure p;2 @c varchar(5) as select @c"}}));
  std::snprintf(sql, sizeof sql, text.c_str(), 1);
  EXPECT_EQ(run(cmd_, sql).rows().size(), 1u);
  // Columns are numbered within each group, so @a and @c, the first of their groups, come before
  // @b, the second of group 1. The look-up does not ask for a group and so mixes both; *= is the
  // old outer join, which keeps a parameter even without a matching type.
  EXPECT_EQ(run(cmd_, "SELECT dbo.syscolumns.name, dbo.systypes.type, dbo.syscolumns.length, dbo.syscolumns.prec, "
                      "dbo.syscolumns.scale FROM dbo.syscolumns, dbo.systypes, dbo.sysobjects, dbo.sysusers WHERE "
                      "(dbo.syscolumns.id = dbo.sysobjects.id) AND ((dbo.sysusers.uid = dbo.sysobjects.uid) AND "
                      "((dbo.sysobjects.name = 'p') AND ((dbo.sysobjects.type = 'P') AND ((dbo.syscolumns.usertype *= "
                      "dbo.systypes.usertype) AND (dbo.sysusers.name = 'dbo'))))) ORDER BY dbo.syscolumns.colid")
                .rows(),
            (std::vector<Row>{Row{"@a", "56", "4", std::nullopt, std::nullopt},
                              Row{"@c", "39", "5", std::nullopt, std::nullopt},
                              Row{"@b", "56", "4", std::nullopt, std::nullopt}}));
  EXPECT_EQ(run(cmd_, "select status from syscolumns where name = '@b'").rows(), (std::vector<Row>{Row{"72"}}));
  EXPECT_EQ(run(cmd_, "create procedure p;2 as select 1").sequence(), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{2714});
  // Dropped by the bare name, which takes both groups. The three counts show that nothing stays
  // behind in the catalog, a second drop finds nothing (3701), and p;2 can no longer be called
  // (2812).
  EXPECT_EQ(run(cmd_, "DROP PROCEDURE dbo.p").sequence(), "SUCCEED(-1) DONE(-1) END");
  EXPECT_EQ(run(cmd_, "select count(*) from sysobjects where name = 'p'").rows(), (std::vector<Row>{Row{"0"}}));
  EXPECT_EQ(run(cmd_, "select count(*) from syscomments").rows(), (std::vector<Row>{Row{"0"}}));
  EXPECT_EQ(run(cmd_, "select count(*) from syscolumns where name like '@%'").rows(), (std::vector<Row>{Row{"0"}}));
  EXPECT_EQ(run(cmd_, "DROP PROCEDURE p").sequence(), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{3701});
  EXPECT_EQ(rpc("p;2", {Arg::text("@c", "x")}).sequence(), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{2812});
}

TEST_F(ProcedureTest, ABodyOutsideTheSubsetIsRefusedAndNothingIsRecorded) {
  struct Case {
    const char* sql;
    CS_INT number;
  } cases[] = {
      {"create procedure bad1 as select from where", 102},
      {"create procedure bad2 as if 1 = 1 select 1", 102},
      {"create procedure bad3 @a nosuchtype as select 1", 2715},
      {"create procedure bad4 as select @undeclared", 137},
      {"create procedure bad5 @a int, @a int as select 1", 134},
      {"create procedure bad6 as exec p", 102},
      {"create procedure t as select 1", 2714},
  };
  // Two of these are refused only for lying outside the accepted subset: IF in bad2 and EXEC in
  // bad6 give the syntax error 102. Others are wrong in themselves, such as a type that does not
  // exist (2715), a variable not declared (137) or a parameter declared twice (134). The last
  // takes the name of the table t (2714).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(run(cmd_, c.sql).sequence(), "FAIL DONE(-1) END");
    EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{c.number});
  }
  EXPECT_EQ(run(cmd_, "select count(*) from sysobjects where name like 'bad%'").rows(), (std::vector<Row>{Row{"0"}}));
}

TEST_F(ProcedureTest, SystemProceduresAreFoundFromEveryDatabaseAndRunInTheCallers) {
  // Called without a database name from the database where t lives, though the procedure is kept
  // in sybsystemprocs. That it finds t shows the body working on the caller's database.
  BatchResult r = rpc("sp_help", {Arg::text("@objname", "t")});
  EXPECT_EQ(r.rows(0), (std::vector<Row>{Row{"t", "U"}}));
  r = rpc("sp_helptext", {Arg::text("@objname", "p")});
  ASSERT_EQ(r.rows(0).size(), 1u);
  // With position 0, rfind only looks at the start, so this asks whether the text begins with the
  // statement as it was written.
  EXPECT_EQ(r.rows(0)[0][0]->rfind("CREATE PROCEDURE p", 0), 0u);
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{});
  // The catalog of sybsystemprocs holds them, for the look-ups that switch there.
  ASSERT_EQ(run(cmd_, " use  sybsystemprocs ").lastRc, CS_END_RESULTS);
  EXPECT_EQ(run(cmd_, "select name from sysobjects where type = 'P' order by name").rows(),
            (std::vector<Row>{Row{"sp_help"}, Row{"sp_helptext"}}));
  EXPECT_EQ(run(cmd_, "select c.name from syscolumns c, sysobjects o where c.id = o.id and o.name = 'sp_help'").rows(),
            (std::vector<Row>{Row{"@objname"}}));
}

TEST_F(ProcedureTest, OwnersAndDatabasesAreResolvedAsTheServerDoes) {
  addOtherUser();
  std::string error;
  ASSERT_TRUE(ctlibtest::createDatabase(kServer, "otherdb", kUser, &error)) << error;
  CS_CONNECTION* bob = connect(kOtherUser, kOtherPassword);
  ASSERT_NE(bob, nullptr);
  CS_COMMAND* bobCmd = command(bob);
  // The procedure q belongs to bob. Its user_name() tells who the body runs as: dbo when the first
  // connection calls bob.q, bob when he calls it himself, so it is the caller and not the owner.
  ASSERT_EQ(run(bobCmd, "create procedure q as select user_name()").sequence(), "SUCCEED(-1) DONE(-1) END");
  inbox(bob).take();
  // Another user's procedure is found by its owner's name.
  EXPECT_EQ(rpc("bob.q", {}).rows(0), (std::vector<Row>{Row{"dbo"}}));
  EXPECT_EQ(rpc("q", {}).sequence(), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{2812});
  EXPECT_EQ(rpc(bobCmd, "q", {}).rows(0), (std::vector<Row>{Row{"bob"}}));
  // A procedure of another database runs there.
  ASSERT_EQ(run(cmd_, "use otherdb").lastRc, CS_END_RESULTS);
  ASSERT_EQ(run(cmd_, "create table there (a int); insert there values (42); "
                      "create procedure inside as select a, db_name() from there")
                .lastRc,
            CS_END_RESULTS);
  ASSERT_EQ(run(cmd_, "use appdb").lastRc, CS_END_RESULTS);
  messages();
  EXPECT_EQ(rpc("otherdb..inside", {}).rows(0), (std::vector<Row>{Row{"42", "otherdb"}}));
  // The body ran in otherdb, as its db_name() shows, but the connection has to be back in appdb
  // afterwards.
  EXPECT_EQ(ctlibtest::currentDatabase(conn_), "appdb");
  // Cancelled in the middle of its rows, it comes back too, and the statements run after it are
  // the current database's.
  ASSERT_EQ(ct_command(cmd_, CS_RPC_CMD, const_cast<char*>("otherdb..inside"), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
  ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
  CS_INT type = 0;
  ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
  ASSERT_EQ(type, CS_ROW_RESULT);
  ASSERT_EQ(ct_cancel(nullptr, cmd_, CS_CANCEL_ALL), CS_SUCCEED);
  EXPECT_EQ(ctlibtest::currentDatabase(conn_), "appdb");
  // The table t exists in appdb with the three rows of SetUp, so the 3 shows where the statement
  // ran.
  EXPECT_EQ(scalar(cmd_, "select count(*) from t"), std::string("3"));
  EXPECT_EQ(rpc("otherdb..inside", {}).rows(0), (std::vector<Row>{Row{"42", "otherdb"}}));
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{});
}

TEST_F(ProcedureTest, NativeProceduresAreCalledLikeTheOthers) {
  std::string error;
  // Each parameter is given as name, type, whether it is output, and default; std::nullopt means
  // there is none. So @b may be left out of the call and then is 1.5.
  ASSERT_TRUE(ctlibtest::registerNativeProcedure(
      kServer, "appdb", "native_sum",
      {{"@a", "int", false, std::nullopt}, {"@b", "numeric(10,2)", false, std::string("1.5")},
       {"@total", "numeric(10,2)", true, std::nullopt}, {"@label", "varchar(3)", true, std::string("NULL")}},
      [](ctlibtest::NativeCall& call) {
        // Arguments come and outputs go as text, and the declared types shape them on the way out:
        // 2 + 1.5 gives 3.500000, which numeric(10,2) turns into 3.50, and varchar(3) cuts
        // sum-of-two to sum.
        const double sum = std::stod(*call.arguments["@a"]) + std::stod(*call.arguments["@b"]);
        call.outputs["@total"] = std::to_string(sum);
        call.outputs["@label"] = std::string("sum-of-two");
        call.messages.push_back({0, 10, "native says hello"});
        // One result set: its columns with their types, then its rows. The type is applied here
        // too, so @b shows as 1.50.
        call.results.push_back({{{"a", "int"}, {"b", "numeric(10,2)"}}, {{call.arguments["@a"], call.arguments["@b"]}}});
        call.status = 12;
      },
      &error))
      << error;
  BatchResult r = rpc("native_sum", {Arg::integer("@a", 2), Arg::null("@total", CS_DECIMAL_TYPE, true),
                                     Arg::null("@label", CS_CHAR_TYPE, true)});
  EXPECT_EQ(r.sequence(), "ROW(1) DONE(1) PARAM(1) STATUS(1) DONE(-1) END");
  EXPECT_EQ(r.rows(0), (std::vector<Row>{Row{"2", "1.50"}}));
  EXPECT_EQ(rowsOf(r, CS_PARAM_RESULT), (std::vector<Row>{Row{"3.50", "sum"}}));
  EXPECT_EQ(rowsOf(r, CS_STATUS_RESULT), (std::vector<Row>{Row{"12"}}));
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{0});
  // It is in the catalog as any procedure is.
  EXPECT_EQ(run(cmd_, "select c.name from syscolumns c, sysobjects o where c.id = o.id and o.name = 'native_sum' "
                      "order by c.colid")
                .rows(),
            (std::vector<Row>{Row{"@a"}, Row{"@b"}, Row{"@total"}, Row{"@label"}}));
  EXPECT_FALSE(ctlibtest::registerNativeProcedure(kServer, "appdb", "native_sum", {}, nullptr, &error));
}

TEST_F(ProcedureTest, ExecInABatchRunsTheProcedure) {
  EXPECT_EQ(run(cmd_, "exec p @a = 3, @b = 0").sequence(), "ROW(1) DONE(1) STATUS(1) DONE(-1) END");
  // The statements around the call keep their own results. The status and DONE(-1) end only the
  // procedure, and select 2 still follows.
  EXPECT_EQ(run(cmd_, "select 1; exec p 1, 0; select 2").sequence(),
            "ROW(1) DONE(1) ROW(1) DONE(1) STATUS(1) DONE(-1) ROW(1) DONE(1) END");
  EXPECT_EQ(run(cmd_, "exec nosuch").sequence(), "FAIL DONE(-1) END");
  EXPECT_EQ(messageNumbers(), std::vector<CS_INT>{2812});
}

}  // namespace
}  // namespace ctlibtests
