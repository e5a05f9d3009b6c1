// Memory running out inside a call: the call fails with 1019 in its return code and its data
// area, no C++ exception reaches the caller, and the areas stay usable and close cleanly.
#include "oci7_test_support.h"

#include <functional>

#include "failing_allocation.h"

using namespace oci7testing;

namespace {

const sword kOutOfMemory = 1019;

struct Step {
    const char* call;
    const cda_def* area;  // where the call records its outcome
    std::function<sword()> run;
};

class AllocationTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        auto c = connect();
        ASSERT_EQ(c->run("CREATE TABLE T (N NUMBER(5), S VARCHAR2(40))"), 0);
        ASSERT_EQ(c->run("INSERT INTO T VALUES (1, 'one')"), 0);
        ASSERT_EQ(ocom(&c->lda), 0);
    }

    // Logon, a bound insert, a described and fetched query, a commit and an error text.
    std::vector<Step> steps(Connection& c) {
        auto parse = [&c](const char* sql) { return oparse(&c.cda, T(sql), -1, 0, 2); };
        return {
            {"olog", &c.lda, [&c] { return c.logon("scott", "tiger"); }},
            {"oopen", &c.cda, [&c] { return c.open(); }},
            {"ocof", &c.lda, [&c] { return ocof(&c.lda); }},
            {"oparse insert", &c.cda, [parse] { return parse("INSERT INTO T (N, S) VALUES (:1, :2)"); }},
            {"obndrn 1", &c.cda,
             [this, &c] {
                 return obndrn(&c.cda, 1, reinterpret_cast<ub1*>(&number_), sizeof number_, SQLT_INT, -1, nullptr,
                               nullptr, -1, -1);
             }},
            {"obndra :2", &c.cda,
             [this, &c] {
                 return obndra(&c.cda, T(":2"), -1, reinterpret_cast<ub1*>(word_), sizeof word_, SQLT_STR, -1,
                               nullptr, nullptr, nullptr, 0, nullptr, nullptr, -1, -1);
             }},
            {"oexec insert", &c.cda, [&c] { return oexec(&c.cda); }},
            {"oparse select", &c.cda, [parse] { return parse("SELECT N, S FROM T WHERE N = 1"); }},
            {"odescr", &c.cda,
             [this, &c] {
                 nameLength_ = sizeof name_;
                 return odescr(&c.cda, 2, nullptr, nullptr, name_, &nameLength_, nullptr, nullptr, nullptr, nullptr);
             }},
            {"odefin 1", &c.cda,
             [this, &c] {
                 return odefin(&c.cda, 1, reinterpret_cast<ub1*>(&fetched_), sizeof fetched_, SQLT_INT, -1, nullptr,
                               nullptr, -1, -1, nullptr, nullptr);
             }},
            {"odefin 2", &c.cda,
             [this, &c] {
                 return odefin(&c.cda, 2, reinterpret_cast<ub1*>(text_), sizeof text_, SQLT_STR, -1, nullptr,
                               nullptr, -1, -1, nullptr, nullptr);
             }},
            {"oexec select", &c.cda, [&c] { return oexec(&c.cda); }},
            {"ofetch", &c.cda, [&c] { return ofetch(&c.cda); }},
            {"oexfet", &c.cda, [&c] { return oexfet(&c.cda, 1, 0, 0); }},
            {"ocan", &c.cda, [&c] { return ocan(&c.cda); }},
            {"oparse bad", &c.cda,
             [parse] {
                 // A failing statement remembers its message for the logon area.
                 sword rc = parse("SELECT * FROM MISSING_TABLE");
                 return rc == OCI7_NO_SUCH_TABLE ? 0 : rc;
             }},
            {"orol", &c.lda, [&c] { return orol(&c.lda); }},
        };
    }

    // Runs the steps from `first`; the index of the first that failed (steps.size() when none did)
    // and its return code.
    static size_t runSteps(std::vector<Step>& steps, size_t first, sword& rc) {
        for (size_t k = first; k < steps.size(); ++k) {
            rc = steps[k].run();
            if (rc != 0) return k;
        }
        rc = 0;
        return steps.size();
    }

    sb4 number_ = 2;
    char word_[8] = "two";
    sb4 fetched_ = 0;
    char text_[41] = {};
    sb1 name_[31] = {};
    sb4 nameLength_ = 0;
};

TEST_F(AllocationTest, EveryFailedAllocationIsOutOfMemoryAndLeavesTheAreasUsable) {
    unsigned long failures = 0;
    // The sweep starts with a run where none fails (n 0): a first use allocates more than the
    // next ones. It ends after a few allocation numbers in a row that were not reached.
    unsigned unreached = 0;
    for (unsigned long n = 0; unreached < 3; ++n) {
        Connection c;
        std::vector<Step> sequence = steps(c);
        sword rc = 0;
        failAllocation(n);
        size_t failed = runSteps(sequence, 0, rc);
        unreached = stopFailingAllocations() ? 0 : unreached + 1;
        if (failed < sequence.size()) {
            ++failures;
            ASSERT_EQ(rc, kOutOfMemory) << "allocation " << n << " in " << sequence[failed].call;
            EXPECT_EQ(sequence[failed].area->rc, kOutOfMemory) << sequence[failed].call;
            text buf[200];
            oerhms(&c.lda, kOutOfMemory, buf, sizeof buf);
            EXPECT_STREQ(reinterpret_cast<char*>(buf), "ORA-01019: unable to allocate memory in the user side");
            // The call that failed for memory, and every one after it, works once memory is back.
            size_t again = runSteps(sequence, failed, rc);
            ASSERT_EQ(again, sequence.size()) << "after allocation " << n << " failed in " << sequence[failed].call
                                              << ": " << sequence[again].call << " gave " << rc;
        } else {
            // Only the journal may lose a line for memory: the calls all did their work.
            EXPECT_EQ(fetched_, 1);
            EXPECT_STREQ(text_, "one");
            EXPECT_EQ(std::string(reinterpret_cast<char*>(name_), static_cast<size_t>(nameLength_)), "S");
        }
        EXPECT_EQ(oclose(&c.cda), 0) << "allocation " << n;
        EXPECT_EQ(ologof(&c.lda), 0) << "allocation " << n;
        EXPECT_EQ(oci7test::sessionCount(), 0u) << "allocation " << n;
        oci7test::clearJournal();
    }
    EXPECT_GT(failures, 20u);
    // Nothing the failed calls began is left behind: the table holds its one committed row.
    auto c = connect();
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM T"), "1");
}

TEST_F(AllocationTest, ErrorTextWithoutMemoryIsThePlainTextOfTheNumber) {
    auto c = connect();
    ASSERT_EQ(oparse(&c->cda, T("BEGIN\nNOSUCH(X => 1);\nEND;"), -1, 1, 2), 0);
    ASSERT_EQ(oexec(&c->cda), OCI7_PLSQL_ERROR);
    text buf[200] = {};
    failAllocation(1);
    sword length = oerhms(&c->lda, OCI7_PLSQL_ERROR, buf, sizeof buf);
    EXPECT_TRUE(stopFailingAllocations());
    EXPECT_STREQ(reinterpret_cast<char*>(buf), "ORA-06550: PL/SQL compilation error");
    EXPECT_EQ(length, static_cast<sword>(std::strlen(reinterpret_cast<char*>(buf))));
    // With memory, the whole message again.
    oerhms(&c->lda, OCI7_PLSQL_ERROR, buf, sizeof buf);
    EXPECT_STREQ(reinterpret_cast<char*>(buf),
                 "ORA-06550: line 2, column 1:\nPLS-00201: identifier 'NOSUCH' must be declared");
}

}  // namespace
