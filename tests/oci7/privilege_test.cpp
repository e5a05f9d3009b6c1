// GRANT and REVOKE of table and column privileges: checked against the object, the columns, the
// grantee and the grantor, and recorded as the test interface shows.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

// SCOTT owns the objects, ADAMS and BLAKE receive the grants. EMPV leaves out SAL, so view and
// table differ in their columns.
class PrivilegeTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_EQ(oci7test::createUser(server, "adams", "wood"), 0);
        ASSERT_EQ(oci7test::createUser(server, "blake", "pine"), 0);
        c = connect();
        ASSERT_EQ(c->run("CREATE TABLE EMP (ID NUMBER(5), NAME VARCHAR2(10), SAL NUMBER(7,2))"), 0);
        ASSERT_EQ(c->run("CREATE VIEW EMPV AS SELECT ID, NAME FROM EMP"), 0);
    }
    // The grants on SCOTT's objects as "object grantee privilege[(column)] by grantor [+]".
    std::vector<std::string> recorded() {
        // The tests compare the whole list, so its order counts; it is kept as oci7test::grants
        // delivers it.
        std::vector<std::string> v;
        for (const oci7test::Grant& g : oci7test::grants(server, "scott"))
            v.push_back(g.object + " " + g.grantee + " " + g.privilege + (g.column.empty() ? "" : "(" + g.column + ")") +
                        " by " + g.grantor + (g.grantable ? " +" : ""));
        return v;
    }
    std::unique_ptr<Connection> c;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(PrivilegeTest, TableAndColumnPrivilegesAreRecorded) {
    ASSERT_EQ(c->run("GRANT SELECT ON EMP TO ADAMS"), 0) << message(c->cda.rc);
    EXPECT_EQ(c->cda.ft, OCI7_FT_GRANT);
    // Each grantee gets one entry for INSERT and one for each column of UPDATE, so this adds 2 *
    // (1 + 2) = 6 entries. The option marks these six only: the SELECT granted before stays
    // without it.
    ASSERT_EQ(c->run("GRANT UPDATE (NAME, SAL), INSERT ON EMP TO ADAMS, BLAKE WITH GRANT OPTION"), 0) << message(c->cda.rc);
    ASSERT_EQ(c->run("GRANT SELECT ON SCOTT.EMPV TO PUBLIC"), 0);
    EXPECT_EQ(recorded(), (Texts{
                              "EMP ADAMS INSERT by SCOTT +",
                              "EMP ADAMS SELECT by SCOTT",
                              "EMP ADAMS UPDATE(NAME) by SCOTT +",
                              "EMP ADAMS UPDATE(SAL) by SCOTT +",
                              "EMP BLAKE INSERT by SCOTT +",
                              "EMP BLAKE UPDATE(NAME) by SCOTT +",
                              "EMP BLAKE UPDATE(SAL) by SCOTT +",
                              "EMPV PUBLIC SELECT by SCOTT",
                          }));
    // UPDATE without columns takes back the grants on NAME and SAL too.
    ASSERT_EQ(c->run("REVOKE INSERT, UPDATE ON EMP FROM BLAKE"), 0) << message(c->cda.rc);
    EXPECT_EQ(c->cda.ft, OCI7_FT_REVOKE);
    // ALL covers the four entries ADAMS has left, whether for the table or for a column. The grant
    // on the view is another object's and stays.
    ASSERT_EQ(c->run("REVOKE ALL ON EMP FROM ADAMS"), 0);
    EXPECT_EQ(recorded(), (Texts{"EMPV PUBLIC SELECT by SCOTT"}));
    // Dropping the object drops what was granted on it.
    ASSERT_EQ(c->run("GRANT ALL PRIVILEGES ON EMP TO ADAMS"), 0);
    // Seven privileges on the table for ADAMS and the one on the view for PUBLIC.
    EXPECT_EQ(recorded().size(), 8u);
    ASSERT_EQ(c->run("DROP TABLE EMP"), 0);
    EXPECT_EQ(recorded(), (Texts{"EMPV PUBLIC SELECT by SCOTT"}));
}

TEST_F(PrivilegeTest, TheServersErrorsAndNothingRecorded) {
    // The cases run in order on the same tables, which works because each is refused and leaves
    // nothing behind. A list with one unknown grantee is refused as a whole, so ADAMS gets nothing
    // from it either. The two REVOKE cases differ: the first names a privilege that was not
    // granted, the second is refused for its column list.
    struct Row {
        const char* sql;
        int rc;
    } rows[] = {
        {"GRANT SELECT ON NOWHERE TO ADAMS", OCI7_NO_SUCH_TABLE},
        {"GRANT SELECT ON EMP TO NOBODY", 1917},
        {"GRANT SELECT ON EMP TO ADAMS, NOBODY", 1917},
        {"GRANT FROBNICATE ON EMP TO ADAMS", 990},
        {"GRANT EXECUTE ON EMP TO ADAMS", 2224},
        {"GRANT INDEX ON EMPV TO ADAMS", 2204},
        {"GRANT SELECT (NAME) ON EMP TO ADAMS", 969},
        {"GRANT UPDATE (NOSUCH) ON EMP TO ADAMS", OCI7_INVALID_COLUMN},
        {"GRANT SELECT ON EMP TO SCOTT", 1749},
        {"GRANT CREATE TABLE TO ADAMS", 990},
        {"GRANT SELECT ON EMP ADAMS", 905},
        {"GRANT SELECT ON EMP TO ADAMS WITH", OCI7_NOT_PROPERLY_ENDED},
        {"REVOKE SELECT ON EMP FROM ADAMS", 1927},
        {"REVOKE UPDATE (NAME) ON EMP FROM ADAMS", 1750},
    };
    for (const Row& r : rows) EXPECT_EQ(c->run(r.sql), r.rc) << r.sql << " " << message(c->cda.rc);
    // Checked once after the loop, so a grant recorded by any of the cases would show here.
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(message(1917), "ORA-01917: user or role does not exist");
}

TEST_F(PrivilegeTest, OnlyTheOwnerOrAHolderWithGrantOptionGrantsOn) {
    // ADAMS gets SELECT with the grant option and UPDATE without it, and then tries to pass on
    // both.
    ASSERT_EQ(c->run("GRANT SELECT ON EMP TO ADAMS WITH GRANT OPTION"), 0);
    ASSERT_EQ(c->run("GRANT UPDATE ON EMP TO ADAMS"), 0);
    ASSERT_EQ(c->run("CREATE SYNONYM STAFF FOR EMP"), 0);
    ASSERT_EQ(c->run("GRANT DELETE ON STAFF TO BLAKE"), 0);  // on what the synonym stands for
    // The second connection should see what this one has done, so the work is committed first.
    ASSERT_EQ(ocom(&c->lda), 0);
    auto a = connect("adams", "wood");
    // The entry for BLAKE names ADAMS as grantor, though SCOTT owns the table, and has no "+"
    // because the option was not passed on.
    EXPECT_EQ(a->run("GRANT SELECT ON SCOTT.EMP TO BLAKE"), 0) << message(a->cda.rc);
    EXPECT_EQ(a->run("GRANT UPDATE ON SCOTT.EMP TO BLAKE"), OCI7_INSUFFICIENT_PRIVILEGES);
    // DELETE was granted through STAFF but is listed under EMP, and the refused UPDATE for BLAKE
    // is absent.
    EXPECT_EQ(recorded(), (Texts{"EMP ADAMS SELECT by SCOTT +", "EMP ADAMS UPDATE by SCOTT", "EMP BLAKE DELETE by SCOTT",
                                 "EMP BLAKE SELECT by ADAMS"}));
}
