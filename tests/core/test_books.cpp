/*
 * Builds the two phrase books with which the core's tests write SQL, as tables of fragments
 * indexed by phrase id. A shared step fills in the phrases on which both agree, and each builder
 * then adds those that set its dialect apart, such as aliases and outer joins. The accessors build
 * their book on the first call and return the same constant object afterwards. In the templates %0
 * and %1 mark the operands, while the number literals are printf-style formats.
 */
#include "test_books.h"

namespace {

typedef JXDBPhraseBook Book;

// Expects a zeroed book: a phrase set neither here nor by the builder keeps the zero value from
// the builder's initialiser.
void fillCommon(Book& b)
{
    b.phrases[Book::Add] = "+";
    b.phrases[Book::Subtract] = "-";
    b.phrases[Book::Negate] = "-";
    b.phrases[Book::Multiply] = "*";
    b.phrases[Book::Divide] = "/";
    // The % in the middle is the SQL operator itself. The parentheses keep the result whole inside
    // a larger expression.
    b.phrases[Book::Modulo] = "(%0 % %1)";
    b.phrases[Book::Equal] = "=";
    b.phrases[Book::NotEqual] = "!=";
    b.phrases[Book::LessThan] = "<";
    b.phrases[Book::GreaterThan] = ">";
    b.phrases[Book::LessOrEqual] = "<=";
    b.phrases[Book::GreaterOrEqual] = ">=";
    b.phrases[Book::And] = "AND";
    b.phrases[Book::Or] = "OR";
    // The trailing space belongs to the phrase, unlike in AND and OR.
    b.phrases[Book::Not] = "NOT ";
    b.phrases[Book::InList] = "IN";
    b.phrases[Book::Like] = "LIKE";
    b.phrases[Book::Assign] = "=";
    b.phrases[Book::IsNull] = "%0 IS NULL";
    b.phrases[Book::Union] = "UNION";
    b.phrases[Book::UnionAll] = "UNION ALL";
    b.phrases[Book::Intersect] = "INTERSECT";
    b.phrases[Book::Minus] = "EXCEPT";
    b.phrases[Book::Insert] = "INSERT INTO";
    b.phrases[Book::Update] = "UPDATE";
    b.phrases[Book::Delete] = "DELETE";
    b.phrases[Book::Select] = "SELECT";
    b.phrases[Book::Distinct] = "DISTINCT";
    b.phrases[Book::Into] = "INTO";
    b.phrases[Book::From] = "FROM";
    b.phrases[Book::Where] = "WHERE";
    b.phrases[Book::OrderBy] = "ORDER BY";
    b.phrases[Book::GroupBy] = "GROUP BY";
    b.phrases[Book::Having] = "HAVING";
    b.phrases[Book::Values] = "VALUES";
    b.phrases[Book::Set] = "SET";
    b.phrases[Book::Ascending] = "ASC";
    b.phrases[Book::Descending] = "DESC";
    b.phrases[Book::SelectAllFrom] = "SELECT * FROM %0";
    // INSTR takes the searched text first, so %1 is that text and %0 is what is looked for.
    b.phrases[Book::Position] = "INSTR(%1, %0)";
    // The text is again %1; %0 holds the characters to strip.
    b.phrases[Book::Trim] = "TRIM(%1, %0)";
    b.phrases[Book::Upper] = "UPPER(%0)";
    b.phrases[Book::Count] = "COUNT(%0)";
    b.phrases[Book::CharLiteral] = "%d";
    b.phrases[Book::UnsignedCharLiteral] = "%d";
    b.phrases[Book::ShortLiteral] = "%ld";
    b.phrases[Book::UnsignedShortLiteral] = "%lu";
    b.phrases[Book::IntLiteral] = "%ld";
    b.phrases[Book::UnsignedIntLiteral] = "%lu";
    b.phrases[Book::LongLiteral] = "%ld";
    b.phrases[Book::UnsignedLongLiteral] = "%lu";
    // 17 significant digits are enough for a double to be read back unchanged.
    b.phrases[Book::FloatLiteral] = "%.17g";
    b.phrases[Book::DoubleLiteral] = "%.17g";
    b.phrases[Book::DecimalLiteral] = "%s";
    b.phrases[Book::DateLiteral] = "'%s'";
    b.phrases[Book::DateTimeLiteral] = "'%s'";
    b.phrases[Book::StringLiteral] = "'%s'";
    // SQLite reads X'...' as pairs of hex digits, so the argument must be hex text and not the raw
    // bytes.
    b.phrases[Book::BlobLiteral] = "X'%s'";
    b.phrases[Book::Wildcard] = "%";
    b.phrases[Book::Space] = " ";
    b.phrases[Book::SingleQuote] = "'";
    b.phrases[Book::ListOpen] = "(";
    b.phrases[Book::Comma] = ",";
    b.phrases[Book::ListClose] = ")";
    b.phrases[Book::Dot] = ".";
    b.phrases[Book::NullWord] = "NULL";
    b.phrases[Book::DateFormat] = "Y-m-d";
    b.phrases[Book::DateTimeFormat] = "Y-m-d H:M:S";
    b.phrases[Book::GroupOpen] = "(";
    b.phrases[Book::GroupClose] = ")";
}

Book makeSqliteBook()
{
    Book b = {};
    fillCommon(b);
    b.phrases[Book::ColumnAlias] = "%1 AS %0";
    // SQLite has no notion of a current user, so a fixed string literal takes its place.
    b.phrases[Book::CurrentUser] = "'tester'";
    b.phrases[Book::LeftOuterJoin] = "%0 = %1";
    b.phrases[Book::RightOuterJoin] = "%0 = %1";
    return b;
}

Book makeOtherBook()
{
    Book b = {};
    fillCommon(b);
    // The alias is %0 in both books; here it comes before the expression, as in alias =
    // expression.
    b.phrases[Book::ColumnAlias] = "%0 = %1";
    b.phrases[Book::CurrentUser] = "user_name()";
    b.phrases[Book::LeftOuterJoin] = "%0 *= %1";
    b.phrases[Book::RightOuterJoin] = "%0 (+) = %1";
    b.phrases[Book::Dot] = ".";
    return b;
}

} // namespace

const JXDBPhraseBook& sqliteTestBook()
{
    // A local static is built on first use, once even with several threads, so the book is ready
    // even for code that runs during static initialisation.
    static const Book book = makeSqliteBook();
    return book;
}

const JXDBPhraseBook& otherTestBook()
{
    static const Book book = makeOtherBook();
    return book;
}
