// Passwords in SQL statements are masked for traces; everything else stays as written.

#include <gtest/gtest.h>

#include <string>

#include "JXDBSqlSecret.h"

namespace {

std::string masked(const std::string& sql)
{
    return jxdbMaskSqlSecrets(JXCString(sql)).str();
}

TEST(SqlSecrets, PasswordsAreMaskedWhereverTheyAreWritten)
{
    const struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        // Oracle: IDENTIFIED BY in its statements, whatever the case, spacing and quoting.
        {"ALTER USER SCOTT IDENTIFIED BY tiger", "ALTER USER SCOTT IDENTIFIED BY ***"},
        {"create user adams identified by \"Wood 42\" default tablespace users",
         "create user adams identified by *** default tablespace users"},
        {"GRANT CONNECT TO SCOTT IDENTIFIED BY tiger", "GRANT CONNECT TO SCOTT IDENTIFIED BY ***"},
        {"GRANT CONNECT TO A, B IDENTIFIED BY pa, \"pb\"", "GRANT CONNECT TO A, B IDENTIFIED BY ***, ***"},
        {"ALTER USER X IDENTIFIED\n  /* why */ BY\tsecret;", "ALTER USER X IDENTIFIED\n  /* why */ BY\t***;"},
        {"ALTER USER X IDENTIFIED BY VALUES 'F894844C34402B67'", "ALTER USER X IDENTIFIED BY VALUES ***"},
        {"ALTER USER X IDENTIFIED BY new1 REPLACE old1", "ALTER USER X IDENTIFIED BY *** REPLACE ***"},
        {"CREATE DATABASE LINK L CONNECT TO U IDENTIFIED BY pw USING 'svc'",
         "CREATE DATABASE LINK L CONNECT TO U IDENTIFIED BY *** USING 'svc'"},
        {"ALTER ROLE R IDENTIFIED BY rpw", "ALTER ROLE R IDENTIFIED BY ***"},
        // Written against it without a blank, it is part of the secret.
        {"ALTER USER X IDENTIFIED BY pa!ss-word", "ALTER USER X IDENTIFIED BY ***"},
        // An unterminated literal runs to the end.
        {"ALTER USER X IDENTIFIED BY \"never closed", "ALTER USER X IDENTIFIED BY ***"},
        // A statement inside a literal.
        {"BEGIN EXECUTE IMMEDIATE 'ALTER USER X IDENTIFIED BY ''p w'''; END;",
         "BEGIN EXECUTE IMMEDIATE 'ALTER USER X IDENTIFIED BY ***'; END;"},
        // Any literal that reads so may be a statement kept for later.
        {"INSERT INTO SCRIPTS VALUES ('identified by tiger')", "INSERT INTO SCRIPTS VALUES ('identified by ***')"},
        // Sybase: sp_password and sp_addlogin, by position or by parameter name.
        {"exec sp_password 'old', 'new'", "exec sp_password ***, ***"},
        {"sp_password null, \"new\", bob", "sp_password ***, ***, bob"},
        {"execute sybsystemprocs..sp_password @caller_pwd = 'o', @new_pwd='n', @loginame = 'bob'",
         "execute sybsystemprocs..sp_password @caller_pwd = ***, @new_pwd=***, @loginame = 'bob'"},
        {"SP_ADDLOGIN 'bob', 'secret', 'pubs2'", "SP_ADDLOGIN 'bob', ***, 'pubs2'"},
        {"sp_addlogin @loginame = 'bob', @passwd = 'secret'", "sp_addlogin @loginame = 'bob', @passwd = ***"},
        {"exec ('sp_password \"old\", \"new\"')", "exec ('sp_password ***, ***')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(masked(c.sql), c.shown) << c.sql;
}

TEST(SqlSecrets, LookAlikesAreLeftAsTheyAre)
{
    for (const char* sql : {
             "SELECT * FROM EMP WHERE NOTE = 'IDENTIFIED'",
             "SELECT \"IDENTIFIED\" FROM T -- identified by x",
             "SELECT IDENTIFIED_BY FROM T",
             "ALTER USER X IDENTIFIED EXTERNALLY",
             "SELECT name FROM sysobjects WHERE name = 'sp_password'",
             "sp_helptext sp_password",
             "UPDATE T SET A = 'it''s' WHERE B = \"q\"",
             "",
         })
        EXPECT_EQ(masked(sql), sql);
}

TEST(SqlSecrets, NoPartOfASecretSurvives)
{
    // Whatever surrounds it, the password's own bytes never come out.
    const std::string secret = "Zq7-Secret";
    for (const std::string& sql : {
             "ALTER USER X IDENTIFIED BY " + secret,
             "ALTER USER X IDENTIFIED BY \"" + secret + "\"",
             "alter user x identified by '" + secret,
             "GRANT CONNECT TO A, B IDENTIFIED BY p1," + secret,
             "exec sp_password '" + secret + "', '" + secret + "'",
             "sp_addlogin bob, " + secret,
         }) {
        std::string shown = masked(sql);
        EXPECT_EQ(shown.find("Secret"), std::string::npos) << shown;
        EXPECT_NE(shown.find("***"), std::string::npos) << shown;
    }
}

}  // namespace
