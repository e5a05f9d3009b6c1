// Status recording rules, the message catalog and the tracer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "JXDBStatus.h"
#include "JXDBTracer.h"
#include "JXMessage.h"

namespace {

// The handler keeps its record in these two globals rather than in the status, so a test has to
// set handlerCalls to 0 before it counts, or calls made by earlier tests in the same process are
// added in. handlerSaw needs no reset, as each call overwrites it.
int handlerCalls = 0;
JXDBStatus::ErrorCode handlerSaw = JXDBStatus::Ok;
void countingHandler(const JXDBStatus& s) {
    ++handlerCalls;
    handlerSaw = s.errorCode();
}

// One step applied to a status: setError or changeError with a code and a message.
struct Step {
    // True applies changeError, which replaces whatever is recorded; false applies setError, which
    // gives way to an error already there.
    bool change;
    JXDBStatus::ErrorCode code;
    const char* message;
};

// The steps run in order on one fresh status. The code and message are those left after the last
// step, while handlerCalls counts over all the steps.
struct StatusCase {
    const char* name;
    std::vector<Step> steps;
    JXDBStatus::ErrorCode code;  // afterwards
    const char* message;
    int handlerCalls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StatusCase. A failing case is then reported by its name instead of a dump of its bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class StatusRules : public ::testing::TestWithParam<StatusCase> {};

// Plays the steps of one table row on a new status and compares the end state, so a new rule needs
// just another row.
TEST_P(StatusRules, RecordsByTheRules) {
    const StatusCase& c = GetParam();
    // The count is shared by the whole process, and each row expects its own calls only.
    handlerCalls = 0;
    JXDBStatus s;
    s.setErrorHandler(countingHandler);
    for (const Step& step : c.steps) {
        if (step.change) s.changeError(step.code, 0, step.message, 0, 0);
        else s.setError(step.code, 0, step.message, 0, 0);
    }
    EXPECT_EQ(s.errorCode(), c.code);
    // Validity follows from the code alone: a status that holds an informational message under Ok
    // is still valid.
    EXPECT_EQ(s.isValid(), c.code == JXDBStatus::Ok);
    EXPECT_EQ(s.message(), c.message);
    EXPECT_EQ(handlerCalls, c.handlerCalls);
}

using S = JXDBStatus;
// The last row shows the rules together: "a" is recorded and runs the handler, changeError to Ok
// clears it silently, "b" is recorded and runs the handler again, and "c" meets an error already
// there and is dropped. That leaves TypeConversion, "b" and 2 calls. The names become part of the
// test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusRules,
    ::testing::Values(
        StatusCase{"FirstErrorRecorded", {{false, S::ServerError, "boom"}}, S::ServerError, "boom", 1},
        StatusCase{"FirstErrorKept",
                   {{false, S::ServerError, "first"}, {false, S::VendorLib, "second"}},
                   S::ServerError, "first", 1},
        StatusCase{"OkMessageOnValidStatusRecordedStaysValid", {{false, S::Ok, "info"}}, S::Ok, "info", 0},
        StatusCase{"OkNeverClearsAnError",
                   {{false, S::ServerError, "failed"}, {false, S::Ok, "informational"}},
                   S::ServerError, "failed", 1},
        StatusCase{"ErrorAfterInformationReplacesIt",
                   {{false, S::Ok, "info"}, {false, S::NotFound, "missing"}},
                   S::NotFound, "missing", 1},
        StatusCase{"ChangeErrorReplacesAnError",
                   {{false, S::ServerError, "failed"}, {true, S::EndOfFetch, "end"}},
                   S::EndOfFetch, "end", 1},
        StatusCase{"ChangeErrorToOkClears",
                   {{false, S::ServerError, "failed"}, {true, S::Ok, ""}},
                   S::Ok, "", 1},
        StatusCase{"ChangeErrorNeverRunsHandler", {{true, S::NotConnected, "closed"}}, S::NotConnected, "closed", 0},
        StatusCase{"HandlerOncePerRecordedError",
                   {{false, S::ServerError, "a"}, {true, S::Ok, ""}, {false, S::TypeConversion, "b"},
                    {false, S::Missing, "c"}},
                   S::TypeConversion, "b", 2}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(JXDBStatusTest, CopiesAreIndependent) {
    JXDBStatus original;
    JXDBStatus copy = original;
    copy.setError(JXDBStatus::ServerError, 0, "on the copy", 0, 0);
    EXPECT_TRUE(original.isValid());
    EXPECT_FALSE(copy.isValid());

    JXDBStatus assigned;
    assigned = copy;
    // Changing the source after both copies were taken checks the other direction: neither the
    // copy nor the assigned status may follow it.
    original.setError(JXDBStatus::NoMem, 1, "on the original", 0, 0);
    EXPECT_EQ(assigned.errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(copy.message(), "on the copy");
}

TEST(JXDBStatusTest, VendorFieldsAndConstructors) {
    JXDBStatus s;
    s.setError(JXDBStatus::ServerError, 0, "text", "server", "42000", 208, 16);
    EXPECT_EQ(s.vendorMessage1(), "server");
    EXPECT_EQ(s.vendorMessage2(), "42000");
    EXPECT_EQ(s.vendorError1(), 208);
    EXPECT_EQ(s.vendorError2(), 16);

    // The constructor takes the message before the code, then the flag and the two vendor numbers,
    // whereas setError starts with the code and the flag.
    JXDBStatus built("out of memory", JXDBStatus::NoMem, 1, 3, 4);
    EXPECT_EQ(built.errorCode(), JXDBStatus::NoMem);
    EXPECT_EQ(built.flag(), 1);
    EXPECT_EQ(built.message(), "out of memory");
    EXPECT_EQ(built.vendorError1(), 3);
    EXPECT_EQ(built.vendorError2(), 4);

    // The five-argument form clears vendor texts left by an earlier informational message.
    JXDBStatus info;
    // Ok leaves the status valid, so the next setError is recorded in full. If it replaced only
    // the code and message, "srv" and 5701 would remain and seem to belong to the InvalidUsage
    // error.
    info.setError(JXDBStatus::Ok, 0, "info", "srv", "01000", 5701, 10);
    info.setError(JXDBStatus::InvalidUsage, 0, "bad", 0, 0);
    EXPECT_TRUE(info.vendorMessage1().isNull());
    EXPECT_EQ(info.vendorError1(), 0);
}

// The numbers have gaps, since 2, 4, 6, 11 and 14 are not checked here. A code inserted into the
// enumeration without an explicit number would shift the later ones and fail this test.
TEST(JXDBStatusTest, CodesAreNumberedAsTheLibrariesRelyOn) {
    EXPECT_EQ(JXDBStatus::Ok, 0);
    EXPECT_EQ(JXDBStatus::NoMem, 1);
    EXPECT_EQ(JXDBStatus::TypeConversion, 3);
    EXPECT_EQ(JXDBStatus::ServerError, 5);
    EXPECT_EQ(JXDBStatus::VendorLib, 7);
    EXPECT_EQ(JXDBStatus::NotConnected, 8);
    EXPECT_EQ(JXDBStatus::EndOfFetch, 9);
    EXPECT_EQ(JXDBStatus::InvalidUsage, 10);
    EXPECT_EQ(JXDBStatus::InvalidPosition, 12);
    EXPECT_EQ(JXDBStatus::NotSupported, 13);
    EXPECT_EQ(JXDBStatus::NotFound, 15);
    EXPECT_EQ(JXDBStatus::Missing, 16);
}

TEST(JXDBStatusTest, HandlerAndTracerTravelWithCopies) {
    std::ostringstream out;
    auto tracer = std::make_shared<JXDBTracer>(&out);
    JXDBStatus s;
    s.setTracer(tracer);
    s.setErrorHandler(countingHandler);
    JXDBStatus copy(s);
    JXDBStatus assigned;
    assigned = s;
    // Comparing addresses proves that the copies share the one tracer object instead of holding a
    // tracer of their own.
    EXPECT_EQ(&copy.tracer(), tracer.get());
    EXPECT_EQ(&assigned.tracer(), tracer.get());
    EXPECT_EQ(copy.errorHandler(), &countingHandler);

    // A tracer built with just a stream is already on, so this writes without a call of setOn.
    // Pieces are joined with nothing between them.
    copy.tracer() << "one " << JXCString("two");
    EXPECT_EQ(out.str(), "one two");

    handlerCalls = 0;
    copy.setError(JXDBStatus::VendorLib, 0, "x", 0, 0);
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(handlerSaw, JXDBStatus::VendorLib);
}

// A handler may inspect the status it is called with: the new error is already recorded.
TEST(JXDBStatusTest, HandlerSeesTheRecordedError) {
    // Static, so that the lambda below can reach it without a capture; a lambda with a capture
    // would not convert to a plain function pointer.
    static JXCString seen;
    JXDBStatus s;
    s.setErrorHandler([](const JXDBStatus& st) { seen = st.message(); });
    s.setError(JXDBStatus::ServerError, 0, "recorded first", 0, 0);
    EXPECT_EQ(seen, "recorded first");
}

// tracer() gives a usable reference even when no tracer was set, so callers can test and write to
// it without checking for one first.
TEST(JXDBTracerTest, StatusWithoutTracerAnswersWithAnOffTracer) {
    JXDBStatus s;
    EXPECT_FALSE(s.tracer().isOn(JXDBTracer::SqlTrace));
    // Switching the shared off tracer on must not turn on tracing for every status.
    s.tracer().setOn(JXDBTracer::SqlTrace);
    EXPECT_FALSE(JXDBStatus().tracer().isOn(JXDBTracer::SqlTrace));
}

// The switch is read at each write: text sent while tracing is off is dropped, not kept back until
// it is turned on.
TEST(JXDBTracerTest, WritesOnlyWhileOn) {
    std::ostringstream out;
    JXDBTracer t(&out, JXDBTracer::NoTrace);
    t << "hidden";
    t.setOn(JXDBTracer::SqlTrace);
    EXPECT_TRUE(t.isOn(JXDBTracer::SqlTrace));
    t << "shown " << 42L;
    t.setOn(JXDBTracer::SqlTrace, false);
    t << "hidden again";
    EXPECT_EQ(out.str(), "shown 42");
}

// The unit that must stay whole is one << call, which is why the newline is sent together with the
// piece. If two calls mixed, some line would be longer or shorter than 200 characters.
TEST(JXDBTracerTest, PiecesFromSeveralThreadsArriveWhole) {
    std::ostringstream out;
    JXDBTracer t(&out);
    const std::string piece(200, 'x');
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 50; ++k) t << (piece + "\n").c_str();
        });
    }
    // Joining comes first because the threads use t and piece by reference, and the stream may be
    // read only once nobody writes to it.
    for (auto& th : threads) th.join();
    std::istringstream lines(out.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line, piece);
        ++count;
    }
    // 4 threads with 50 pieces each make 200 lines.
    EXPECT_EQ(count, 200);
}

TEST(JXMessageTest, ThirteenEntriesCarryTheirArguments) {
    const JXDBCatalogEntry entries[] = {JXDB_OK,           JXDB_NOMEM,         JXDB_TYPECONVERSION, JXDB_SERVERERROR,
                                        JXDB_SERVERMESSAGE, JXDB_VENDORLIB,    JXDB_NOTCONNECTED,   JXDB_ENDOFFETCH,
                                        JXDB_INVALIDUSAGE, JXDB_INVALIDPOSITION, JXDB_NOTSUPPORTED, JXDB_NOTFOUND,
                                        JXDB_MISSING};
    std::vector<std::string> texts;
    for (JXDBCatalogEntry e : entries) {
        JXCString plain = JXMessage(e);
        EXPECT_FALSE(plain.isNull());
        texts.push_back(plain.str());
        JXCString two = JXMessage(e, "first arg", "second arg");
        EXPECT_TRUE(two.contains("first arg"));
        EXPECT_TRUE(two.contains("second arg"));
        // Arguments are added around the catalog text, so the text without arguments must still
        // appear unbroken in the longer one.
        EXPECT_TRUE(two.contains(plain));
    }
    // std::unique finds only neighbouring duplicates, so equal texts have to be brought together
    // by sorting first.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end()) << "catalog texts must differ";
    EXPECT_EQ(JXMessage(JXDB_NOTSUPPORTED, "Type conversion", "Oracle"), "Not supported: Type conversion (Oracle)");
    // An empty first argument drops its ": " as well, while the second still comes in parentheses.
    EXPECT_EQ(JXMessage(JXDB_NOTFOUND, "", "x"), "Not found (x)");
}

// Argument texts are copied, never read as formats.
TEST(JXMessageTest, ArgumentsAreNotFormats) {
    EXPECT_EQ(JXMessage(JXDB_SERVERERROR, "%s%n%1"), "Server error: %s%n%1");
}

}  // namespace
