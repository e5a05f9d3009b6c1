// SQL text of expressions and criteria: operand substitution, null comparisons, grouping,
// qualification and refused literals.

#include <gtest/gtest.h>

#include <cmath>

#include "JXDBColumn.h"
#include "JXDBExpr.h"
#include "JXDBSchema.h"
#include "JXDBSqlText.h"
#include "JXDBValue.h"
#include "test_books.h"

namespace {

// Builds expression trees with the operators and functions of columns and expressions, then
// compares the text that asString gives with the exact SQL expected. The words and patterns of
// that text come from a phrase book passed at rendering, so the same tree can read differently
// with the sqlite book and with the other one. The first tests cover the replacing of %0, %1 and
// so on, on which the rendering of patterns rests. The later ones cover whole expressions, values
// that have no literal, and the collecting of table names.
typedef JXDBPhraseBook Book;

// Gives the column a table name, so that a case can show both forms: T.C with qualify 1 and plain
// C with qualify 0.
JXDBColumn column(const char* table, const char* name)
{
    JXDBColumn c(name);
    c.setTableName(table);
    return c;
}

// The 0 makes the text go into the SQL as it stands. With 1, or through JXDBExpr("U"), the same
// text is a value and comes out quoted, as 'U'.
JXDBExpr raw(const char* text)
{
    return JXDBExpr(JXDBValue(text), 0);
}

TEST(Substitution, OperandsAreReplacedInOnePass)
{
    // A marker without an operand stays as text, so "%0 %1 %4" with only "a" gives "a %1 %4". A
    // percent sign with no digit after it stays too.
    struct Case {
        const char* pattern;
        std::vector<JXCString> operands;
        const char* expected;
    } cases[] = {
        {"INSTR(%1, %0)", {"a", "b"}, "INSTR(b, a)"},
        {"LTRIM(RTRIM(%1,%0),%0)", {"' '", "s"}, "LTRIM(RTRIM(s,' '),' ')"},
        {"%1 %0", {"name", "OBJECT_NAME"}, "OBJECT_NAME name"},
        {"%0 and %1", {"%1", "x"}, "%1 and x"},
        {"%0%1%2", {"(", "%2%0", ")"}, "(%2%0)"},
        {"100% of %0", {"it"}, "100% of it"},
        {"%0 %1 %4", {"a"}, "a %1 %4"},
        {"", {"a"}, ""},
    };
    // One pass means that inserted text is not searched again: "%0 and %1" with "%1" and "x" gives
    // "%1 and x", where replacing one marker after the other would give "x and x".
    for (const Case& c : cases)
        EXPECT_EQ(jxdbSubstituteOperands(c.pattern, c.operands.data(), static_cast<unsigned>(c.operands.size())),
                  c.expected)
            << c.pattern;
}

// The Position pattern of this book writes its second operand first. A repeated search would
// therefore put the other operand inside the text "%1", and in the second case even inside a
// quoted literal.
TEST(Substitution, AnOperandHoldingPercentOneStaysAsItIs)
{
    const Book& book = sqliteTestBook();
    JXDBExpr position(Book::Position, raw("%1"), raw("haystack"));
    EXPECT_EQ(position.asString(book), "INSTR(haystack, %1)");
    JXDBExpr literal(Book::Position, JXDBExpr("50%1"), column("T", "C"));
    EXPECT_EQ(literal.asString(book), "INSTR(T.C, '50%1')");
}

// A comparison with a null value becomes IS NULL, since in SQL "= NULL" is not true for any row.
// This holds for typed and untyped nulls, on either side of ==, and for like. The operator !=
// wraps the same test in NOT (...).
TEST(Expressions, RenderWithTheBooksWordsAndPatterns)
{
    const Book& sqlite = sqliteTestBook();
    const Book& other = otherTestBook();
    JXDBColumn name = column("ALL_OBJECTS", "OBJECT_NAME");
    JXDBColumn owner = column("ALL_OBJECTS", "OWNER");
    // Used as an operand, a schema renders as its column names separated by commas: "A, B". in()
    // adds the parentheses around it, but does not double those that a raw list brings along.
    JXDBSchema columns;
    columns.appendColumn(JXDBColumn("A"));
    columns.appendColumn(JXDBColumn("B"));
    // Rendering happens in the loop below and not here, so one expression could be given with
    // several books. An empty criterion joined with && leaves no trace, neither an AND nor a pair
    // of parentheses.
    struct Case {
        JXDBExpr expr;
        const Book* book;
        int qualify;
        const char* expected;
    } cases[] = {
        {JXDBExpr(name), &sqlite, 1, "ALL_OBJECTS.OBJECT_NAME"},
        {JXDBExpr(name), &sqlite, 0, "OBJECT_NAME"},
        {jxdbName("name", name), &other, 1, "name = ALL_OBJECTS.OBJECT_NAME"},
        {jxdbName("name", name), &sqlite, 0, "OBJECT_NAME AS name"},
        {name == "TABLE", &sqlite, 1, "ALL_OBJECTS.OBJECT_NAME = 'TABLE'"},
        {owner != "O'Brien", &sqlite, 0, "OWNER != 'O''Brien'"},
        {(name == "A") && (owner == "B"), &sqlite, 0, "(OBJECT_NAME = 'A') AND (OWNER = 'B')"},
        {(name == "A") || ((owner == "B") && (owner != "C")), &sqlite, 0,
         "(OBJECT_NAME = 'A') OR ((OWNER = 'B') AND (OWNER != 'C'))"},
        {!(name == "A"), &sqlite, 0, "NOT (OBJECT_NAME = 'A')"},
        {JXDBCriterion() && (name == "A"), &sqlite, 0, "OBJECT_NAME = 'A'"},
        {name == JXDBExpr(JXDBValue(JXDBValue::String), 1), &sqlite, 0, "OBJECT_NAME IS NULL"},
        {name != JXDBExpr(JXDBValue(), 1), &sqlite, 0, "NOT (OBJECT_NAME IS NULL)"},
        {JXDBExpr(JXDBValue(), 1) == name, &sqlite, 0, "OBJECT_NAME IS NULL"},
        {name.like("A%"), &sqlite, 0, "OBJECT_NAME LIKE 'A%'"},
        {name.like(JXDBExpr(JXDBValue(JXDBValue::Blob), 1)), &sqlite, 0, "OBJECT_NAME IS NULL"},
        {owner.in(JXDBExpr(columns)), &sqlite, 0, "OWNER IN (A, B)"},
        {owner.in(raw("('U', 'S', 'V')")), &sqlite, 0, "OWNER IN ('U', 'S', 'V')"},
        {owner.in(JXDBExpr("U")), &sqlite, 0, "OWNER IN ('U')"},
        {column("ALL_VIEWS", "VIEW_NAME").rightOuterJoin(column("ALL_TAB_COLUMNS", "TABLE_NAME")), &other, 1,
         "ALL_VIEWS.VIEW_NAME (+) = ALL_TAB_COLUMNS.TABLE_NAME"},
        {column("syscolumns", "usertype").leftOuterJoin(column("systypes", "usertype")), &other, 1,
         "syscolumns.usertype *= systypes.usertype"},
        {JXDBExpr::pattern("%0%1%2", raw("("), JXDBExpr(columns), raw(")")), &sqlite, 0, "(A, B)"},
        {JXDBExpr(1) == JXDBExpr(0), &sqlite, 0, "1 = 0"},
        {JXDBExpr(column("T", "N")) * 2 + 1, &sqlite, 1, "((T.N * 2) + 1)"},
        {JXDBExpr(column("T", "N")) % 3, &sqlite, 0, "(N % 3)"},
        {-JXDBExpr(column("T", "N")), &sqlite, 0, "-(N)"},
        {JXDBExpr(Book::Upper, name), &sqlite, 0, "UPPER(OBJECT_NAME)"},
        {JXDBExpr(Book::Trim, JXDBExpr(" "), name), &sqlite, 0, "TRIM(OBJECT_NAME, ' ')"},
        {owner == jxdbCurrentUser(), &other, 0, "OWNER = user_name()"},
        {JXDBExpr(JXDBValue("ALTER TABLE %0"), 0), &sqlite, 0, "ALTER TABLE %0"},
        {JXDBExpr(), &sqlite, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expr.asString(*c.book, c.qualify), c.expected);
}

// A NUL byte, a NaN and an infinity have no SQL literal. One such value deep in the tree empties
// the whole text, so no half of a statement can be sent by mistake: in the third case the good
// comparison with "ok" disappears as well.
TEST(Expressions, AValueWithoutALiteralMakesTheWholeTextEmpty)
{
    const Book& book = sqliteTestBook();
    JXDBColumn name = column("T", "NAME");
    JXDBExpr cases[] = {
        name == JXDBExpr(JXDBValue(JXCString("a\0b", 3)), 1),
        name == JXDBExpr(JXDBValue(std::nan("")), 1),
        (name == "ok") && (name == JXDBExpr(JXDBValue(HUGE_VAL), 1)),
        JXDBExpr(Book::Upper, JXDBExpr(JXCString("x\0", 2))),
    };
    for (const JXDBExpr& expr : cases) {
        JXDBStatus status;
        EXPECT_EQ(expr.asString(book, 1, &status), "");
        EXPECT_EQ(status.errorCode(), JXDBStatus::TypeConversion);
        EXPECT_EQ(expr.asString(book, 1), "") << "also without a status";
    }
}

// B is used twice but listed once, at its first place. Names already in the vector stay in front,
// which lets a caller collect from several expressions into one list.
TEST(Expressions, CollectTablesInOrderOfFirstUse)
{
    JXDBCriterion criterion = (column("B", "X") == column("A", "Y")) && (column("B", "Z") == 1);
    std::vector<JXCString> tables{"C"};
    criterion.collectTables(tables);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0], "C");
    EXPECT_EQ(tables[1], "B");
    EXPECT_EQ(tables[2], "A");
}

} // namespace
