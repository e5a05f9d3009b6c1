// The message callbacks' tables, and the binding of statuses by call wrappers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "JXDBSybCtLibCallWrapper.h"
#include "JXMessage.h"
#include "ctpublic.h"

namespace {

// Kept at file scope because the error handler is a plain function that receives only the status.
// SetUp and the table loops set it back to zero, so each count covers one message.
int handlerCalls = 0;
void countCall(const JXDBStatus&)
{
    ++handlerCalls;
}

// Builds a message as the library would pass it. The structure is zeroed first, so proc and
// proclen stay empty unless a test fills them. Lengths exclude the NUL, and the text must fit the
// structure's fixed array.
CS_SERVERMSG serverMessage(CS_INT number, CS_INT severity, const char* text)
{
    CS_SERVERMSG m = {};
    m.msgnumber = number;
    m.severity = severity;
    m.state = 1;
    std::strcpy(m.text, text);
    m.textlen = static_cast<CS_INT>(std::strlen(text));
    std::strcpy(m.svrname, "SYBTEST");
    m.svrnlen = 7;
    std::memcpy(m.sqlstate, "ZZ000", 5);
    m.sqlstatelen = 5;
    return m;
}

// The client-side counterpart. CS-Library messages use the same structure, so the test of
// csCallback builds its message here too.
CS_CLIENTMSG clientMessage(CS_INT number, CS_INT severity, const char* text)
{
    CS_CLIENTMSG m = {};
    m.msgnumber = number;
    m.severity = severity;
    std::strcpy(m.msgstring, text);
    m.msgstringlen = static_cast<CS_INT>(std::strlen(text));
    std::strcpy(m.osstring, "os text");
    m.osstringlen = 7;
    return m;
}

// Only the address of this function matters: the nesting test installs it first and checks that it
// is back once the wrappers are gone.
CS_RETCODE ownServerCallback(CS_CONTEXT*, CS_CONNECTION*, CS_SERVERMSG*)
{
    return CS_SUCCEED;
}

// Allocates a context and a connection but never connects. Tests fetch the installed callback from
// the library and call it with a handmade message, so no server is needed.
class SybaseCallbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handlerCalls = 0;
        // The order is fixed: the context must exist before ct_init, and ct_init must run before a
        // connection is allocated. TearDown releases them in reverse.
        ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &context), CS_SUCCEED);
        ASSERT_EQ(ct_init(context, CS_VERSION_100), CS_SUCCEED);
        ASSERT_EQ(ct_con_alloc(context, &connection), CS_SUCCEED);
    }
    void TearDown() override
    {
        ct_con_drop(connection);
        ct_exit(context, CS_FORCE_EXIT);
        cs_ctx_drop(context);
    }

    // Returns the callback installed on the connection, or the context's own when on is null.
    // ct_callback takes either a context or a connection, so the other one is passed as null.
    CS_SERVERMSG_FUNC serverCallback(CS_CONNECTION* on)
    {
        CS_SERVERMSG_FUNC f = nullptr;
        ct_callback(on ? nullptr : context, on, CS_GET, CS_SERVERMSG_CB, &f);
        return f;
    }
    CS_CLIENTMSG_FUNC clientCallback(CS_CONNECTION* on)
    {
        CS_CLIENTMSG_FUNC f = nullptr;
        ct_callback(on ? nullptr : context, on, CS_GET, CS_CLIENTMSG_CB, &f);
        return f;
    }
    // CS-Library callbacks belong to the context alone and are read with cs_config, so there is no
    // connection to choose.
    CS_CSLIBMSG_FUNC csCallback()
    {
        CS_CSLIBMSG_FUNC f = nullptr;
        cs_config(context, CS_GET, CS_MESSAGE_CB, &f, CS_UNUSED, nullptr);
        return f;
    }

    // Both start null so that TearDown has defined values if SetUp stops at a failed assertion.
    CS_CONTEXT* context = nullptr;
    CS_CONNECTION* connection = nullptr;
};

TEST_F(SybaseCallbackTest, ServerMessagesByNumberAndSeverity)
{
    // Severity above 10 is an error, while 10 leaves the status Ok but still runs the handler. At
    // severity 0 the number decides: 5701 is Ok and silent, 1234 is an error. Severities of 0 and
    // below use the JXDB_SERVERMESSAGE text.
    const struct {
        CS_INT severity, number;
        JXDBStatus::ErrorCode code;
        JXDBCatalogEntry entry;
        int handlerCalls;
    } cases[] = {
        {-1, 5701, JXDBStatus::ServerError, JXDB_SERVERMESSAGE, 1},
        {0, 5701, JXDBStatus::Ok, JXDB_SERVERMESSAGE, 0},
        {0, 1234, JXDBStatus::ServerError, JXDB_SERVERMESSAGE, 1},
        {10, 5701, JXDBStatus::Ok, JXDB_SERVERERROR, 1},
        {10, 5703, JXDBStatus::Ok, JXDB_SERVERERROR, 1},
        {10, 5704, JXDBStatus::Ok, JXDB_SERVERERROR, 1},
        {10, 0, JXDBStatus::Ok, JXDB_SERVERERROR, 1},
        {16, 208, JXDBStatus::ServerError, JXDB_SERVERERROR, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "severity " << c.severity << ", number " << c.number);
        handlerCalls = 0;
        // Each row needs a new status, since an informational message doesn't replace an earlier
        // error.
        JXDBStatus status;
        status.setErrorHandler(countCall);
        // Constructing the wrapper installs the callback and binds the status, so it must come
        // before serverCallback fetches the function.
        JXDBSybCtLibCallWrapper wrapper(context, connection, &status);
        CS_SERVERMSG m = serverMessage(c.number, c.severity, "the text");
        ASSERT_EQ(serverCallback(connection)(context, connection, &m), CS_SUCCEED);
        EXPECT_EQ(status.errorCode(), c.code);
        EXPECT_EQ(status.message(), JXMessage(c.entry, "the text"));
        // The server name, SQL state, number and severity are recorded even in rows whose code
        // stays Ok.
        EXPECT_EQ(status.vendorMessage1(), "SYBTEST");
        EXPECT_EQ(status.vendorMessage2(), "ZZ000");
        EXPECT_EQ(status.vendorError1(), c.number);
        EXPECT_EQ(status.vendorError2(), c.severity);
        EXPECT_EQ(handlerCalls, c.handlerCalls);
    }
}

TEST_F(SybaseCallbackTest, InformationalMessageNeverErasesAnError)
{
    JXDBStatus status;
    JXDBSybCtLibCallWrapper wrapper(context, connection, &status);
    CS_SERVERMSG error = serverMessage(208, 16, "NOSUCH not found.");
    CS_SERVERMSG info = serverMessage(5701, 10, "Changed database context to 'appdb'.");
    // The order matters: the error comes first, and the later severity 10 message must leave both
    // its code and its number 208 in place.
    serverCallback(connection)(context, connection, &error);
    serverCallback(connection)(context, connection, &info);
    EXPECT_EQ(status.errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(status.vendorError1(), 208);
}

TEST_F(SybaseCallbackTest, ClientAndCsLibraryMessagesBySeverity)
{
    // CS_SV_INFORM is severity 0, which leaves the code Ok. The handler runs once for either
    // severity, unlike server message 5701 at severity 0.
    for (CS_INT severity : {CS_SV_INFORM, CS_SV_API_FAIL}) {
        SCOPED_TRACE(testing::Message() << "severity " << severity);
        handlerCalls = 0;
        JXDBStatus status;
        status.setErrorHandler(countCall);
        JXDBSybCtLibCallWrapper wrapper(context, connection, &status);
        CS_CLIENTMSG m = clientMessage(16843163, severity, "ct_results(): user api layer: bad state");
        ASSERT_EQ(clientCallback(connection)(context, connection, &m), CS_SUCCEED);
        EXPECT_EQ(status.errorCode(), severity == 0 ? JXDBStatus::Ok : JXDBStatus::VendorLib);
        EXPECT_EQ(status.message(), JXMessage(JXDB_VENDORLIB, "ct_results(): user api layer: bad state"));
        EXPECT_EQ(status.vendorMessage1(), "os text");
        EXPECT_EQ(status.vendorError1(), 16843163);
        EXPECT_EQ(status.vendorError2(), severity);
        EXPECT_EQ(handlerCalls, 1);
    }
    // A CS-Library message goes to this thread's innermost binding.
    JXDBStatus status;
    // The callback receives only a context and a message, so the status must be found without a
    // connection. The wrappers made in the loop are already gone.
    JXDBSybCtLibCallWrapper wrapper(context, nullptr, &status);
    CS_CLIENTMSG m = clientMessage(33816852, CS_SV_API_FAIL, "cs_convert(): conversion failed");
    ASSERT_EQ(csCallback()(context, &m), CS_SUCCEED);
    EXPECT_EQ(status.errorCode(), JXDBStatus::VendorLib);
}

TEST_F(SybaseCallbackTest, MessagesWithoutABindingAreDropped)
{
    JXDBStatus status;
    CS_SERVERMSG_FUNC installed;
    {
        // This wrapper ends with the block, and its binding to status ends with it. The function
        // pointer is kept to call it afterwards.
        JXDBSybCtLibCallWrapper wrapper(context, connection, &status);
        installed = serverCallback(connection);
    }
    // The library's callback stays, bound to nothing.
    ASSERT_EQ(serverCallback(connection), installed);
    CS_SERVERMSG m = serverMessage(208, 16, "lost");
    EXPECT_EQ(installed(context, connection, &m), CS_SUCCEED);
    // The handler is also called directly with a null connection. It too must report success and
    // leave the status untouched.
    EXPECT_EQ(JXDBSybCtLibCallWrapper::svrMsgHandler(context, nullptr, &m), CS_SUCCEED);
    EXPECT_TRUE(status.isValid());
}

TEST_F(SybaseCallbackTest, AMessageRaisedInsideAProcedureNamesIt)
{
    JXDBStatus status;
    JXDBSybCtLibCallWrapper wrapper(context, connection, &status);
    CS_SERVERMSG m = serverMessage(50001, 16, "order too large");
    // With a procedure name present, the expected message takes it as a second argument after the
    // text. proclen is 11, the length of place_order without its NUL.
    std::strcpy(m.proc, "place_order");
    m.proclen = 11;
    serverCallback(connection)(context, connection, &m);
    EXPECT_EQ(status.errorCode(), JXDBStatus::ServerError);
    EXPECT_EQ(status.message(), JXMessage(JXDB_SERVERERROR, "order too large", "place_order"));
    EXPECT_EQ(status.vendorError1(), 50001);
    EXPECT_EQ(status.vendorError2(), 16);
}

TEST_F(SybaseCallbackTest, NestedWrappersBindTheInnerStatusAndRestoreTheOuter)
{
    // Installed before any wrapper exists, so the outer wrapper has an earlier callback to put
    // back.
    ct_callback(nullptr, connection, CS_SET, CS_SERVERMSG_CB, reinterpret_cast<CS_VOID*>(&ownServerCallback));
    // Declared outside the blocks so both can still be read after a wrapper has ended.
    JXDBStatus outer, inner;
    {
        JXDBSybCtLibCallWrapper first(context, connection, &outer);
        {
            JXDBSybCtLibCallWrapper second(context, connection, &inner);
            CS_SERVERMSG m = serverMessage(2812, 16, "Stored procedure 'p' not found.");
            serverCallback(connection)(context, connection, &m);
            EXPECT_EQ(inner.vendorError1(), 2812);
            EXPECT_TRUE(outer.isValid());
        }
        // With the inner wrapper gone, the same connection reports to outer again. Error 102 lands
        // there, and inner keeps its 2812.
        CS_SERVERMSG m = serverMessage(102, 15, "Incorrect syntax near 'x'.");
        serverCallback(connection)(context, connection, &m);
        EXPECT_EQ(outer.vendorError1(), 102);
        EXPECT_EQ(inner.vendorError1(), 2812);
    }
    // The test's own callback returns only when the outermost wrapper ends; until then messages
    // went to the bound statuses.
    EXPECT_EQ(serverCallback(connection), &ownServerCallback);
}

}  // namespace
