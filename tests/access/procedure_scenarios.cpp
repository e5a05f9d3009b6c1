// Stored procedures on every access library, through the core's handles: parameters of every kind
// in and out, a return value, result sets read and read again, arguments by name and left out,
// procedures that do not exist or cannot run, the source text, drop, and names refused before
// anything reaches the server. The procedures and what the server answers are the backend's
// (procedure_kit.h says where the two libraries differ).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JXDBReader.h"
#include "JXDBResult.h"
#include "JXDBSchema.h"
#include "JXDBSelector.h"
#include "JXDBStoredProc.h"
#include "JXDBTable.h"
#include "access_backend.h"
#include "procedure_kit.h"
#include "procedure_values.h"
#include "scenario_session.h"

namespace {

// Values of different kinds are compared as text, so one expectation serves numbers, strings,
// dates and binary data alike.
std::string textOf(const JXDBValue& value)
{
    return asStdString(value.asString());
}

std::string messageOf(const JXDBStatus& status)
{
    return asStdString(status.message());
}

// Upper-cases the names, so a server may report them in either case.
std::vector<std::string> columnNames(const JXDBTable& table)
{
    std::vector<std::string> names;
    JXDBSchema schema = table.schema();
    for (unsigned i = 0; i < schema.entries(); ++i)
        names.push_back(asStdString(toUpper(schema[i].name())));
    return names;
}

// A session on a server holding table T with rows 1 to 4.
struct ProcedureStage {
    explicit ProcedureStage(AccessServer& server) : server(server), s(server)
    {
        // Recorded without stopping, as a constructor cannot use the fatal macros; a failed logon
        // then shows in the checks that follow too.
        EXPECT_TRUE(s.connection.isValid()) << messageOf(s.connection.status());
        s.makeTable("T", 4);
    }

    // Creates the procedure first and makes the handle second, so the handle is made for a
    // procedure that is already on the server. An invalid handle is reported but still returned,
    // and the test's own checks go on from there.
    JXDBStoredProc made(const std::string& create, const char* name)
    {
        s.run(create);
        JXDBStoredProc procedure = s.database.storedProc(name, s.connection);
        EXPECT_TRUE(procedure.isValid()) << name << ": " << messageOf(procedure.status());
        return procedure;
    }

    // Asks the server and not the session, so the result shows what a call did to the table and
    // not what the library believes.
    std::vector<std::string> heldIds(const std::string& table)
    {
        std::vector<std::string> ids;
        for (const auto& row : server.query("SELECT ID FROM " + table + " ORDER BY ID"))
            ids.push_back(row[0].value_or("NULL"));
        return ids;
    }

    AccessServer& server;
    Session s;
};

TEST_P(ProcedureScenario, ParametersOfEveryKindGoInAndComeBackOut)
{
    ProcedureStage stage(*server);
    for (size_t k = 0; k < kit().kinds.size(); ++k) {
        const ProcedureKit::Kind& kind = kit().kinds[k];
        SCOPED_TRACE(kind.typeName);
        // The procedures stay on the server for the whole loop, so each kind needs its own name:
        // SWAP_0, SWAP_1 and so on.
        const std::string name = "SWAP_" + std::to_string(k);
        JXDBStoredProc swap = stage.made(kit().swapProcedure(name, kind.typeName), name.c_str());
        ASSERT_EQ(swap.exists(stage.s.connection), 1);
        JXDBSchema params = swap.params(stage.s.connection);
        ASSERT_EQ(params.entries(), 3u);
        const char* names[] = {"A", "B", "C"};
        const JXDBColumn::ParamType directions[] = {JXDBColumn::In, JXDBColumn::Out, JXDBColumn::InOut};
        for (unsigned i = 0; i < 3; ++i) {
            // The names are compared in upper case and in the backend's own form, since a server
            // may spell a parameter differently from A, B and C.
            EXPECT_EQ(asStdString(toUpper(params[i].name())), kit().parameterName(names[i]));
            // Where the server gives no directions there is nothing to compare, and the directions
            // passed with the values below have to do.
            if (kit().describesDirections) {
                EXPECT_EQ(params[i].paramType(), directions[i]) << names[i];
            }
        }

        const JXDBValue::ValueType type = kind.first.type();
        // The variables take the type of the kind's values. Their addresses are handed over below,
        // so they have to live until the values have been fetched.
        Variable b(type), c(type);
        // The values fill the parameters in order: A gets the first value, B an empty one with a
        // place for its result, C the second value with a place for the new one.
        ASSERT_TRUE(swap.addParamValue(kind.first).isValid());
        ASSERT_TRUE(swap.addParamValue(JXDBValue(type), b.address(), JXDBColumn::Out).isValid());
        ASSERT_TRUE(swap.addParamValue(kind.second, c.address(), JXDBColumn::InOut).isValid());
        JXDBResult called = swap.execute(stage.s.connection);
        ASSERT_TRUE(called.isValid()) << messageOf(called.status());
        // The results are compared only after this step, which brings them into the bound
        // variables; execute alone is not relied on for that.
        JXDBStatus returned = swap.fetchReturnParams();
        ASSERT_TRUE(returned.isValid()) << messageOf(returned);
        // With the integer kind of the Oracle kit, A goes in as 7 and C as -12. B takes C's -12,
        // then C takes A's 7.
        EXPECT_EQ(b.text(), textOf(kind.second)) << "OUT takes the IN OUT parameter's value";
        EXPECT_EQ(c.text(), textOf(kind.first)) << "IN OUT takes the IN parameter's value";
        // Parameters are counted from 0, so 1 is B.
        EXPECT_EQ(swap.isNull(1), 0);

        // A NULL goes in and comes back out.
        ASSERT_TRUE(swap.addParamValue(kind.second).isValid());
        ASSERT_TRUE(swap.addParamValue(JXDBValue(type), b.address(), JXDBColumn::Out).isValid());
        ASSERT_TRUE(swap.addParamValue(JXDBValue(type), c.address(), JXDBColumn::InOut).isValid());
        // Three more values were added without setting a position: after a call, filling begins
        // again at A.
        called = swap.execute(stage.s.connection);
        ASSERT_TRUE(called.isValid()) << messageOf(called.status());
        ASSERT_TRUE(swap.fetchReturnParams().isValid()) << messageOf(swap.status());
        // A went in as the second value and C as NULL, so B takes the NULL and C takes the second
        // value. With the integers B is NULL and C is -12.
        EXPECT_EQ(swap.isNull(1), 1);
        EXPECT_EQ(swap.isNull(2), 0);
        EXPECT_EQ(c.text(), textOf(kind.second));
    }
}

TEST_P(ProcedureScenario, TheReturnValueOfACall)
{
    ProcedureStage stage(*server);
    JXDBStoredProc twice = stage.made(kit().twice, "TWICE");
    ASSERT_TRUE(twice.addParamValue(JXDBValue(21)).isValid());
    JXDBResult called = twice.execute(stage.s.connection);
    ASSERT_TRUE(called.isValid()) << messageOf(called.status());
    // The return value is read straight from the handle, with no parameter bound for it.
    JXDBValue value = twice.returnValue();
    EXPECT_FALSE(value.isNull());
    EXPECT_EQ(value.asLong(), 42);

    // TWICE has one parameter, so this value must replace the 21 of the first call. The result -8
    // shows that the new value was sent and that the earlier 42 is not returned again.
    ASSERT_TRUE(twice.addParamValue(JXDBValue(-4)).isValid());
    called = twice.execute(stage.s.connection);
    ASSERT_TRUE(called.isValid()) << messageOf(called.status());
    EXPECT_EQ(twice.returnValue().asLong(), -8);
    // The return value is no parameter, also when the procedure is described again.
    EXPECT_EQ(twice.params(stage.s.connection, 1).entries(), 1u);
    // Asked once more, so a return value that slipped in on a repeated description, or a parameter
    // added a second time, would show as an entry too many.
    EXPECT_EQ(twice.params(stage.s.connection, 1).entries(), 1u);
}

TEST_P(ProcedureScenario, TwoResultSetsReadAsTwoTablesAndReadAgainAfterTheNextCall)
{
    ProcedureStage stage(*server);
    JXDBStoredProc twoSets = stage.made(kit().twoSets, "TWO_SETS");
    // With N = 2 the four rows of T split into 1 and 2 for the first result set and 3 and 4 for
    // the second. The value is given once, before the loop, and has to last for both calls.
    ASSERT_TRUE(twoSets.addParamValue(JXDBValue(2)).isValid());
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(testing::Message() << "call " << call);
        // The second call gets no new value: the call is the first one again.
        JXDBResult result = twoSets.execute(stage.s.connection);
        ASSERT_TRUE(result.isValid()) << messageOf(result.status());
        // Each call of table() moves on to the next result set, so the first has to be read to its
        // end before the second is asked for.
        JXDBTable first = result.table();
        EXPECT_EQ(columnNames(first), (std::vector<std::string>{"ID", "NAME"}));
        EXPECT_EQ(rowsOf(first), (std::vector<std::string>{"1|row 1", "2|row 2"}));
        JXDBTable second = result.table();
        // The second set has other columns than the first, so a description kept over from the
        // first set would show here.
        EXPECT_EQ(columnNames(second), (std::vector<std::string>{"ID", "BORN"}));
        EXPECT_EQ(rowsOf(second), (std::vector<std::string>{"3|2003/04/04 03:03:00", "4|2004/05/05 04:04:00"}));
        // Asking beyond the last set still gives a table that can be read, but it has no rows; the
        // reader must not return to an earlier set.
        JXDBTable after = result.table();
        JXDBReader rest = after.reader();
        EXPECT_EQ(rest(), 0) << "no rows after the procedure's result sets";
    }
}

TEST_P(ProcedureScenario, ArgumentsGivenByNameAndLeftOut)
{
    ProcedureStage stage(*server);
    JXDBStoredProc defaults = stage.made(kit().defaults, "DEFAULTS");
    // The index is looked up under the name the server's description gives, which the kit derives
    // from the plain one.
    const int b = defaults.paramIndex(kit().parameterName("B").c_str());
    const int c = defaults.paramIndex(kit().parameterName("C").c_str());
    // Indexes count from 0, so B and C are 1 and 2 and A, which is left out, is 0.
    ASSERT_EQ(b, 1);
    ASSERT_EQ(c, 2);
    Variable result(JXDBValue::Int);
    // C is filled before B, against the order of declaration, so each value must go to the
    // position set for it and not to the next free one.
    defaults.setPosition(c);
    ASSERT_TRUE(defaults.addParamValue(JXDBValue(JXDBValue::Int), result.address(), JXDBColumn::Out).isValid());
    defaults.setPosition(b);
    ASSERT_TRUE(defaults.addParamValue(JXDBValue(5)).isValid());
    JXDBResult called = defaults.execute(stage.s.connection);
    ASSERT_TRUE(called.isValid()) << messageOf(called.status());
    ASSERT_TRUE(defaults.fetchReturnParams().isValid()) << messageOf(defaults.status());
    // With A = 1 by default and B = 5, C is 1 * 10 + 5 = 15. Where a parameter left out is NULL,
    // the sum is NULL as well, and just the null flag is checked.
    if (kit().leftOutTakesDefault) {
        EXPECT_EQ(result.text(), "15") << "A left out takes its default 1";
        EXPECT_EQ(defaults.isNull(2), 0);
    } else {
        EXPECT_EQ(defaults.isNull(2), 1) << "A left out is NULL";
    }
}

TEST_P(ProcedureScenario, DescribingAgainGivesEachParameterOnce)
{
    ProcedureStage stage(*server);
    JXDBStoredProc defaults = stage.made(kit().defaults, "DEFAULTS");
    // Describing must replace the earlier entries: if it appended, the second round would find 6
    // and the third 9.
    for (int round = 0; round < 3; ++round) {
        JXDBSchema params = defaults.params(stage.s.connection, 1);
        ASSERT_EQ(params.entries(), 3u) << "round " << round;
        EXPECT_EQ(asStdString(toUpper(params[2].name())), kit().parameterName("C"));
    }
    // Past the last parameter: refused, naming the procedure.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(defaults.addParamValue(JXDBValue(i)).isValid());
    JXDBStatus past = defaults.addParamValue(JXDBValue(9));
    EXPECT_EQ(past.errorCode(), JXDBStatus::InvalidPosition);
    // The message has to name both the class and the procedure, so that a caller with several
    // handles can tell which one was overfilled.
    EXPECT_NE(messageOf(past).find("JXDBStoredProc"), std::string::npos) << messageOf(past);
    EXPECT_NE(messageOf(past).find("DEFAULTS"), std::string::npos) << messageOf(past);
}

TEST_P(ProcedureScenario, AProcedureThatDoesNotExistIsNoErrorUntilItIsCalled)
{
    ProcedureStage stage(*server);
    // Making the handle only names the procedure. That nothing is there shows in exists() and in
    // an empty parameter list, and neither of these questions may turn the handle invalid.
    JXDBStoredProc unknown = stage.s.database.storedProc("NO_SUCH_PROCEDURE", stage.s.connection);
    EXPECT_TRUE(unknown.isValid()) << messageOf(unknown.status());
    EXPECT_EQ(unknown.exists(stage.s.connection, 1), 0);
    EXPECT_EQ(unknown.params(stage.s.connection, 1).entries(), 0u);
    EXPECT_TRUE(unknown.isValid()) << messageOf(unknown.status());

    JXDBResult called = unknown.execute(stage.s.connection);
    EXPECT_FALSE(called.isValid()) << "a call of nothing never succeeds";
    // The error must be the server's own, with its vendor number, and not one the library made up
    // from its earlier lookup.
    EXPECT_EQ(called.status().errorCode(), JXDBStatus::ServerError) << messageOf(called.status());
    EXPECT_EQ(called.status().vendorError1(), kit().unknownError) << messageOf(called.status());
}

TEST_P(ProcedureScenario, AProcedureThatCannotRunFailsWhenCalled)
{
    ProcedureStage stage(*server);
    // Run in order through the session, because a backend may need more than one statement to
    // reach this state.
    for (const std::string& statement : kit().broken)
        stage.s.run(statement);
    JXDBStoredProc broken = stage.s.database.storedProc("BROKEN", stage.s.connection);
    // Being in the catalog and being able to run are separate: the procedure exists, and its
    // defect shows only in the call below.
    EXPECT_EQ(broken.exists(stage.s.connection), 1);
    JXDBResult called = broken.execute(stage.s.connection);
    EXPECT_FALSE(called.isValid()) << "a call that failed never succeeds";
    EXPECT_EQ(called.status().errorCode(), JXDBStatus::ServerError) << messageOf(called.status());
    EXPECT_EQ(called.status().vendorError1(), kit().brokenError) << messageOf(called.status());
    EXPECT_TRUE(stage.s.connection.isValid()) << "the connection is not spoilt";
    // T still has its four rows and the connection is still valid, so the failure stayed within
    // the call.
    EXPECT_EQ(stage.heldIds("T").size(), 4u);
}

TEST_P(ProcedureScenario, TheTextAsCreatedThenDroppedAndGone)
{
    ProcedureStage stage(*server);
    // Any kind would do here; what counts is that the text the procedure was made from is kept for
    // the comparison.
    const std::string create = kit().swapProcedure("SWAP_TEXT", kit().kinds[0].typeName);
    JXDBStoredProc swap = stage.made(create, "SWAP_TEXT");
    EXPECT_EQ(asStdString(swap.text(stage.s.connection)), kit().sourceText(create));
    // The second reading must give the text once, not the text appended to that of the first.
    EXPECT_EQ(asStdString(swap.text(stage.s.connection, 1)), kit().sourceText(create)) << "read again";

    JXDBStatus dropped = swap.drop(stage.s.connection);
    ASSERT_TRUE(dropped.isValid()) << messageOf(dropped);
    // The handle that dropped the procedure must see that it is gone, and so must a new handle on
    // the same name.
    EXPECT_EQ(swap.exists(stage.s.connection, 1), 0);
    JXDBStoredProc again = stage.s.database.storedProc("SWAP_TEXT", stage.s.connection);
    EXPECT_EQ(again.exists(stage.s.connection), 0);
    EXPECT_EQ(again.params(stage.s.connection).entries(), 0u);
}

TEST_P(ProcedureScenario, AStatementBetweenTwoCallsDoesNotStandInForTheSecond)
{
    ProcedureStage stage(*server);
    // Starts empty, so the rows found at the end are exactly those the calls inserted.
    stage.s.makeTable("CALLS", 0);
    JXDBStoredProc logged = stage.made(kit().logged, "LOGGED");
    ASSERT_TRUE(logged.addParamValue(JXDBValue(7)).isValid());
    JXDBResult first = logged.execute(stage.s.connection);
    ASSERT_TRUE(first.isValid()) << messageOf(first.status());

    // Another statement on the same connection, then the same call again.
    JXDBReader between = stage.s.selectAll("T").reader(stage.s.connection);
    // Reads all four rows, so the other statement is finished before the procedure is called
    // again.
    EXPECT_EQ(stage.s.readIds(between).size(), 4u);
    JXDBResult second = logged.execute(stage.s.connection);
    ASSERT_TRUE(second.isValid()) << messageOf(second.status());
    // Each execution inserts one row, so the rows count the calls. A second call that merely
    // returned the first one's result would leave a single 7.
    EXPECT_EQ(stage.heldIds("CALLS"), (std::vector<std::string>{"7", "7"}));
}

TEST_P(ProcedureScenario, ANameThatIsNoSqlNameIsRefusedBeforeAnythingIsSent)
{
    ProcedureStage stage(*server);
    // The procedure is real, so a hostile name that begins with LOGGED would reach something that
    // can be called if its tail were cut off or run as a statement.
    JXDBStoredProc logged = stage.made(kit().logged, "LOGGED");
    const std::vector<std::string> hostile = {
        "LOGGED(1); DELETE FROM T",
        "LOGGED; DROP TABLE T --",
        "BEGIN DELETE FROM T; END",
        "LOGGED\nDELETE FROM T",
        "a.b.c.d.LOGGED",
        "\"LOGGED\"\"; DELETE FROM T; --\"",
    };
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        // Emptied for each name, so the check at the end of the round covers just the operations
        // on this handle.
        server->clearJournal();
        JXDBStoredProc procedure = stage.s.database.storedProc(JXCString(name.data(), name.size()), stage.s.connection);
        // The refusal is already in the handle when it comes back, before any operation is tried.
        EXPECT_EQ(procedure.status().errorCode(), JXDBStatus::InvalidUsage) << messageOf(procedure.status());
        EXPECT_EQ(procedure.exists(stage.s.connection, 1), 0);
        EXPECT_TRUE(procedure.text(stage.s.connection, 1).isEmpty());
        // The outcome of adding a value does not matter here; it puts the handle in the state of a
        // normal call, so that execute has to refuse because of the name.
        procedure.addParamValue(JXDBValue(1));
        JXDBResult called = procedure.execute(stage.s.connection);
        EXPECT_FALSE(called.isValid());
        EXPECT_EQ(procedure.drop(stage.s.connection).errorCode(), JXDBStatus::InvalidUsage);
        // Checked after looking up, reading the text, calling and dropping, so none of these may
        // have sent SQL under the refused name.
        EXPECT_EQ(server->statements(), std::vector<std::string>());
    }
    EXPECT_EQ(stage.heldIds("T").size(), 4u);
    // Each round also tried to drop its procedure, so the real LOGGED must still be there.
    EXPECT_EQ(logged.exists(stage.s.connection, 1), 1);
    EXPECT_TRUE(stage.s.connection.isValid());
}

TEST_P(ProcedureScenario, PositionsOutsideTheParametersAreRefused)
{
    ProcedureStage stage(*server);
    JXDBStoredProc logged = stage.made(kit().logged, "LOGGED");
    // The answer 0 is the same as for a value that is not NULL, so the refusal can be told only
    // from the status.
    EXPECT_EQ(logged.isNull(-1), 0);
    EXPECT_EQ(logged.status().errorCode(), JXDBStatus::InvalidPosition) << messageOf(logged.status());
    // A new handle, so that its status cannot be the error left by the position -1. LOGGED has one
    // parameter, at index 0, which makes 1 the first position past the end.
    JXDBStoredProc other = stage.s.database.storedProc("LOGGED", stage.s.connection);
    EXPECT_EQ(other.isNull(1), 0);
    EXPECT_EQ(other.status().errorCode(), JXDBStatus::InvalidPosition) << messageOf(other.status());
    EXPECT_NE(messageOf(other.status()).find("LOGGED"), std::string::npos) << messageOf(other.status());
}

}  // namespace
