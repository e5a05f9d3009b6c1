// The shared check of SQL names and privileges.

#include <gtest/gtest.h>

#include "JXDBSchema.h"
#include "JXDBSqlName.h"

namespace {

TEST(SqlNames, OneTable)
{
    // The two sides of the length limit: 128 characters pass and 129 do not.
    const std::string long128(128, 'a');
    const std::string long129(129, 'a');
    // The kind picks the grammar. A qualified name has one to four parts split by dots; an inner
    // part may be empty, as in "db..t", but not the first or last. A simple name allows no dot, a
    // procedure name may end in one semicolon and a number, and a parameter name needs an @
    // followed by an unquoted name. Digits and $ may not come first in an unquoted part, while #
    // and _ may.
    struct Case {
        std::string name;
        JXDBSqlNameKind kind;
        bool ok;
    } cases[] = {
        {"EMP", JXDBQualifiedName, true},
        {"scott.emp", JXDBQualifiedName, true},
        {"db..t", JXDBQualifiedName, true},
        {"srv.db.owner.t", JXDBQualifiedName, true},
        {"a.b.c.d.e", JXDBQualifiedName, false},
        {".t", JXDBQualifiedName, false},
        {"t.", JXDBQualifiedName, false},
        {"V$PARAMETER", JXDBQualifiedName, true},
        {"_x#1", JXDBQualifiedName, true},
        {"#temp", JXDBQualifiedName, true},
        {"\xc3\xa9t\xc3\xa9", JXDBQualifiedName, true},
        {"1abc", JXDBQualifiedName, false},
        {"$x", JXDBQualifiedName, false},
        {"", JXDBQualifiedName, false},
        {"emp; DROP TABLE x", JXDBQualifiedName, false},
        {"emp--", JXDBQualifiedName, false},
        {"a b", JXDBQualifiedName, false},
        {"t'", JXDBQualifiedName, false},
        {"\"Mixed Case\"", JXDBQualifiedName, true},
        {"\"a.b\".c", JXDBQualifiedName, true},
        {"\"\"", JXDBQualifiedName, false},
        {"\"a\"b\"", JXDBQualifiedName, false},
        {"\"open", JXDBQualifiedName, false},
        {"\"line\nend\"", JXDBQualifiedName, false},
        {std::string("\"nul\0\"", 6), JXDBQualifiedName, false},
        {std::string("ab\0c", 4), JXDBQualifiedName, false},
        {long128, JXDBQualifiedName, true},
        {long129, JXDBQualifiedName, false},
        {"COL", JXDBSimpleName, true},
        {"PUBLIC", JXDBSimpleName, true},
        {"a.b", JXDBSimpleName, false},
        {"proc", JXDBProcedureName, true},
        {"db.dbo.proc;2", JXDBProcedureName, true},
        {"proc;", JXDBProcedureName, false},
        {"proc;x", JXDBProcedureName, false},
        {"proc;1;2", JXDBProcedureName, false},
        {"proc;2", JXDBQualifiedName, false},
        {"@param", JXDBParameterName, true},
        {"@", JXDBParameterName, false},
        {"param", JXDBParameterName, false},
        {"@1x", JXDBParameterName, false},
        {"@\"q\"", JXDBParameterName, false},
    };
    for (const Case& c : cases) {
        // Passing the size keeps embedded NULs. Built from a plain C string, the case "ab\0c"
        // would shrink to the legal name "ab" and the check would wrongly seem to fail.
        JXCString name(c.name.data(), c.name.size());
        EXPECT_EQ(jxdbIsSqlName(name, c.kind), c.ok) << c.name << " kind " << c.kind;
        // The yes-or-no form and the status form are run on the same input, since they must agree.
        JXDBStatus status = jxdbCheckSqlName(name, c.kind);
        EXPECT_EQ(status.isValid(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(status.errorCode(), JXDBStatus::InvalidUsage);
        }
    }
}

TEST(SqlNames, TheRefusalNamesTheBadName)
{
    JXDBStatus status = jxdbCheckSqlName("emp;drop\ntable");
    EXPECT_EQ(status.errorCode(), JXDBStatus::InvalidUsage);
    // The line break comes out as a question mark, while the semicolon stays, so the message keeps
    // to one line and the name can still be recognised.
    EXPECT_NE(status.message().index("emp;drop?table"), JXCString::npos) << status.message().data();
}

TEST(SqlNames, EveryColumnOfASchemaIsChecked)
{
    JXDBSchema columns;
    EXPECT_TRUE(jxdbCheckSqlNames(columns).isValid()) << "no columns, nothing to refuse";
    columns.appendColumn(JXDBColumn("ENAME"));
    columns.appendColumn(JXDBColumn("DEPTNO"));
    EXPECT_TRUE(jxdbCheckSqlNames(columns).isValid());
    // The kind applies to the columns of the schema: the names that just passed now fail because
    // they lack the leading @.
    EXPECT_FALSE(jxdbCheckSqlNames(columns, JXDBParameterName).isValid());

    // Two bad columns follow two good ones, the second of them with an empty name, so the message
    // shows which one is reported.
    columns.appendColumn(JXDBColumn("x) ; DROP TABLE t --"));
    columns.appendColumn(JXDBColumn(""));
    JXDBStatus status = jxdbCheckSqlNames(columns);
    EXPECT_EQ(status.errorCode(), JXDBStatus::InvalidUsage);
    EXPECT_NE(status.message().index("DROP TABLE"), JXCString::npos) << "the first bad name is named";
}

TEST(SqlNames, PrivilegesComeFromTheServersList)
{
    // The null pointer ends the list, as no count is passed. "ALL PRIVILEGES" is one entry, which
    // is why "ALL" alone is refused below.
    const char* const keywords[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "ALL PRIVILEGES", nullptr};
    // The text is split at commas and each item must match an entry, ignoring case and outer
    // spaces; a run of spaces inside counts as one. "SELECT," leaves an empty second item and
    // fails, and "SELECT UPDATE" is a single item that matches nothing.
    struct Case {
        const char* privileges;
        bool ok;
    } cases[] = {
        {"SELECT", true},       {"select", true},           {"SELECT, UPDATE", true}, {" insert ,delete ", true},
        {"ALL  PRIVILEGES", true}, {"ALL", false},          {"", false},              {"SELECT,", false},
        {"SELECT; DROP", false},   {"EXECUTE", false},      {"SELECT UPDATE", false},
    };
    for (const Case& c : cases) {
        JXDBStatus status = jxdbCheckSqlPrivilege(c.privileges, keywords);
        EXPECT_EQ(status.isValid(), c.ok) << c.privileges;
        if (!c.ok) {
            EXPECT_EQ(status.errorCode(), JXDBStatus::InvalidUsage);
        }
    }
    // Without a list nothing is allowed, not even a common keyword.
    EXPECT_FALSE(jxdbCheckSqlPrivilege("SELECT", nullptr).isValid());
}

} // namespace
