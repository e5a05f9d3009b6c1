// Private and public synonyms: made, listed in the catalog, followed by statements, dropped.
#include "oci7_test_support.h"

using namespace oci7testing;

namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

class SynonymTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The second user has to exist before the connect below can log on as adams.
        ASSERT_EQ(oci7test::createUser(server, "adams", "wood"), 0);
        {
            auto a = connect("adams", "wood");
            ASSERT_EQ(a->run("CREATE TABLE BOOKS (TITLE VARCHAR2(20))"), 0);
            ASSERT_EQ(a->run("INSERT INTO BOOKS VALUES ('Dune')"), 0);
            // Without the commit the row would not be visible to scott's session while this one is
            // open.
            ASSERT_EQ(ocom(&a->lda), 0);
        }
        c = connect();
        ASSERT_EQ(c->run("CREATE TABLE EMP (ID NUMBER(5), NAME VARCHAR2(10))"), 0);
        ASSERT_EQ(c->run("INSERT INTO EMP VALUES (1, 'one')"), 0);
    }
    std::unique_ptr<Connection> c;
};

}  // namespace

TEST_F(SynonymTest, APrivateSynonymStandsForItsTableInEveryStatement) {
    ASSERT_EQ(c->run("CREATE SYNONYM E FOR EMP"), 0) << message(c->cda.rc);
    EXPECT_EQ(c->cda.ft, OCI7_FT_CREATE_SYNONYM);
    // Names are listed in capitals, and DB_LINK is NULL because the target is local. Selecting
    // without a WHERE also shows that nothing else is listed.
    EXPECT_EQ(c->rows("SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS"),
              (Rows{{"SCOTT", "E", "SCOTT", "EMP", std::nullopt}}));
    EXPECT_EQ(c->value("SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = 'E'"), "SYNONYM");
    ASSERT_EQ(c->run("INSERT INTO E (ID, NAME) VALUES (2, 'two')"), 0) << message(c->cda.rc);
    // The synonym also serves as the qualifier of a column: E.ID must resolve although the table
    // behind it is called EMP.
    ASSERT_EQ(c->run("UPDATE E SET NAME = 'uno' WHERE E.ID = 1"), 0) << message(c->cda.rc);
    // Uses the name plain in the outer query and with its owner in the subquery. Both must lead to
    // EMP.
    EXPECT_EQ(c->rows("SELECT E.ID, NAME FROM E WHERE ID IN (SELECT ID FROM SCOTT.E) ORDER BY E.ID"),
              (Rows{{"1", "uno"}, {"2", "two"}}));
    ASSERT_EQ(c->run("DELETE E WHERE ID = 2"), 0);
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM EMP"), "1");
    // Its rows keep their identities.
    ASSERT_EQ(oparse(&c->cda, T("SELECT ID FROM E"), -1, 0, 2), 0);
    ASSERT_EQ(oexfet(&c->cda, 1, 0, 0), 0) << message(c->cda.rc);
    ub1 rid[16];
    // Copied because the same cursor is parsed again for the UPDATE that binds it.
    std::memcpy(rid, c->cda.rid, 16);
    // The rid was fetched through the synonym and is used through it again. It is accepted because
    // both resolve to the same table.
    ASSERT_EQ(oparse(&c->cda, T("UPDATE E SET NAME = 'first' WHERE ROWID = :1"), -1, 0, 2), 0);
    ASSERT_EQ(obndrn(&c->cda, 1, rid, 16, SQLT_RID, -1, nullptr, nullptr, -1, -1), 0);
    ASSERT_EQ(oexec(&c->cda), 0) << message(c->cda.rc);
    EXPECT_EQ(c->cda.rpc, 1u);
    // Removes the name only. EMP keeps its row, now 'first', as the last check shows.
    ASSERT_EQ(c->run("DROP SYNONYM E"), 0);
    sword rc = 0;
    c->rows("SELECT * FROM E", &rc);
    EXPECT_EQ(rc, OCI7_NO_SUCH_TABLE);
    EXPECT_EQ(c->run("DROP SYNONYM E"), 1434);
    EXPECT_EQ(c->value("SELECT NAME FROM EMP"), "first");
}

TEST_F(SynonymTest, APublicSynonymReachesAnotherSchemaAndYieldsToAPrivateOne) {
    // Made by scott for a table of adams, so the synonym's maker, its listed owner PUBLIC and the
    // owner of its target are three different names.
    ASSERT_EQ(c->run("CREATE PUBLIC SYNONYM BK FOR ADAMS.BOOKS"), 0) << message(c->cda.rc);
    EXPECT_EQ(c->value("SELECT TITLE FROM BK"), "Dune");
    EXPECT_EQ(c->rows("SELECT OWNER, TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE SYNONYM_NAME = 'BK'"),
              (Rows{{"PUBLIC", "ADAMS", "BOOKS"}}));
    EXPECT_EQ(c->value("SELECT OWNER FROM ALL_OBJECTS WHERE OBJECT_NAME = 'BK' AND OBJECT_TYPE = 'SYNONYM'"), "PUBLIC");
    {
        auto a = connect("adams", "wood");
        EXPECT_EQ(a->value("SELECT COUNT(*) FROM BK"), "1");
    }
    // A private synonym may take the name of a public one. For scott it comes first from now on,
    // so BK gives 'one' from EMP and no longer 'Dune'.
    ASSERT_EQ(c->run("CREATE SYNONYM BK FOR EMP"), 0);
    EXPECT_EQ(c->value("SELECT NAME FROM BK"), "one");
    // A second public BK is refused because of the first public one.
    EXPECT_EQ(c->run("CREATE PUBLIC SYNONYM BK FOR EMP"), OCI7_NAME_IN_USE);
    ASSERT_EQ(c->run("DROP PUBLIC SYNONYM BK"), 0);
    EXPECT_EQ(c->run("DROP PUBLIC SYNONYM BK"), 1432);
    // The private BK is the one left: dropping the public synonym doesn't touch it.
    EXPECT_EQ(c->value("SELECT COUNT(*) FROM ALL_SYNONYMS"), "1");
}

TEST_F(SynonymTest, ChainsAreFollowedAndLoopsReported) {
    ASSERT_EQ(c->run("CREATE SYNONYM S2 FOR EMP"), 0);
    // S1 leads to S2 and that to EMP, so the lookup has to go on until it reaches something that
    // is not a synonym.
    ASSERT_EQ(c->run("CREATE SYNONYM S1 FOR S2"), 0);
    EXPECT_EQ(c->value("SELECT NAME FROM S1"), "one");
    ASSERT_EQ(c->run("CREATE SYNONYM L1 FOR L2"), 0);  // a synonym may name nothing (yet)
    // Closes the loop L1, L2, L1. Making it is allowed; the error comes when a statement tries to
    // follow it.
    ASSERT_EQ(c->run("CREATE SYNONYM L2 FOR L1"), 0);
    sword rc = 0;
    c->rows("SELECT * FROM L1", &rc);
    EXPECT_EQ(rc, 1775);
    // A name that was never defined still gives the ordinary error, not the one for loops.
    c->rows("SELECT * FROM NOWHERE", &rc);
    EXPECT_EQ(rc, OCI7_NO_SUCH_TABLE);
}

TEST_F(SynonymTest, NamesAreShared) {
    // The rows run in order and E carries through them: made for EMP, refused a second time, then
    // replaced to point at ADAMS.BOOKS. The later attempts at a table and a view named E must fail
    // without harming it.
    struct Row {
        const char* sql;
        int rc;
    } rows[] = {
        {"CREATE SYNONYM EMP FOR ADAMS.BOOKS", OCI7_NAME_IN_USE},
        {"CREATE SYNONYM E FOR EMP", 0},
        {"CREATE SYNONYM E FOR ADAMS.BOOKS", OCI7_NAME_IN_USE},
        {"CREATE OR REPLACE SYNONYM E FOR ADAMS.BOOKS", 0},
        {"CREATE TABLE E (A NUMBER)", OCI7_NAME_IN_USE},
        {"CREATE VIEW E AS SELECT * FROM EMP", OCI7_NAME_IN_USE},
        {"CREATE SYNONYM R FOR EMP@FAR", 2019},
        {"CREATE PUBLIC SYNONYM SCOTT.P FOR EMP", OCI7_NOT_PROPERLY_ENDED},
        {"CREATE SYNONYM X EMP", 905},
        {"DROP SYNONYM NONE", 1434},
    };
    for (const Row& r : rows) EXPECT_EQ(c->run(r.sql), r.rc) << r.sql << " " << message(c->cda.rc);
    // 'Dune' shows both that OR REPLACE changed the target and that the failed statements after it
    // left E alone.
    EXPECT_EQ(c->value("SELECT TITLE FROM E"), "Dune");
}
