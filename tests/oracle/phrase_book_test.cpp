// The Oracle phrase book is an external contract: every key's number and text, and the empty keys.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "JXDBOraclePhraseBook.h"

namespace {

// One expected entry of the phrase book: an enum key with the number and text it must have. The
// first test walks these entries to compare them with the book; the second uses their numbers to
// know which keys it may leave to the first and which must be empty.
struct Phrase {
    JXDBPhraseBook::JXDBPhraseKey key;
    // Written out as a literal instead of being taken from the enum, so inserting or reordering an
    // enumerator shows up as a mismatch.
    int number;
    // Compared byte for byte, so spaces count. It may be "" (BeginTransaction) but not null.
    const char* text;
};

// The numbers run in blocks: 1-32, 40-69, 82-87, 95-96, 104-126, 139-154, 162-183 and 191-210. The
// keys in the gaps, and key 0, belong to the second test. Texts may repeat, as Add and UnaryPlus
// are both "+", but numbers may not. %0 to %3 stand for operands by index, not by order of
// appearance: Position puts operand 1 first in INSTR(%1, %0), and ColumnAlias is "%1 %0". The
// literal entries hold printf formats such as %ld instead.
const Phrase named[] = {
    {JXDBPhraseBook::NoOp, 1, "NoOp"},
    {JXDBPhraseBook::Add, 2, "+"},
    {JXDBPhraseBook::UnaryPlus, 3, "+"},
    {JXDBPhraseBook::Subtract, 4, "-"},
    {JXDBPhraseBook::Negate, 5, "-"},
    {JXDBPhraseBook::Multiply, 6, "*"},
    {JXDBPhraseBook::Divide, 7, "/"},
    {JXDBPhraseBook::Modulo, 8, "MOD(%0, %1)"},
    {JXDBPhraseBook::Equal, 9, "="},
    {JXDBPhraseBook::NotEqual, 10, "!="},
    {JXDBPhraseBook::LessThan, 11, "<"},
    {JXDBPhraseBook::GreaterThan, 12, ">"},
    {JXDBPhraseBook::LessOrEqual, 13, "<="},
    {JXDBPhraseBook::GreaterOrEqual, 14, ">="},
    {JXDBPhraseBook::And, 15, "AND"},
    {JXDBPhraseBook::Or, 16, "OR"},
    {JXDBPhraseBook::Not, 17, "NOT "},
    {JXDBPhraseBook::Between, 18, "%0 BETWEEN %1 AND %2"},
    {JXDBPhraseBook::InList, 19, "IN"},
    {JXDBPhraseBook::Like, 20, "LIKE"},
    {JXDBPhraseBook::MatchUnique, 21, "MATCH UNIQUE"},
    {JXDBPhraseBook::Assign, 22, "="},
    {JXDBPhraseBook::IsNull, 23, "%0 IS NULL"},
    {JXDBPhraseBook::Union, 24, "UNION"},
    {JXDBPhraseBook::UnionAll, 25, "UNION ALL"},
    {JXDBPhraseBook::Intersect, 26, "INTERSECT"},
    {JXDBPhraseBook::Minus, 27, "MINUS"},
    {JXDBPhraseBook::LeftOuterJoin, 28, "%0 = %1 (+)"},
    {JXDBPhraseBook::RightOuterJoin, 29, "%0 (+) = %1"},
    {JXDBPhraseBook::Exists, 30, "EXISTS"},
    {JXDBPhraseBook::OperandOnly, 31, "%0"},
    {JXDBPhraseBook::OperandOnlyB, 32, "%0"},
    {JXDBPhraseBook::Insert, 40, "INSERT INTO"},
    {JXDBPhraseBook::Update, 41, "UPDATE"},
    {JXDBPhraseBook::Delete, 42, "DELETE"},
    {JXDBPhraseBook::Select, 43, "SELECT"},
    {JXDBPhraseBook::Distinct, 44, "DISTINCT"},
    {JXDBPhraseBook::Into, 45, "INTO"},
    {JXDBPhraseBook::From, 46, "FROM"},
    {JXDBPhraseBook::Where, 47, "WHERE"},
    {JXDBPhraseBook::OrderBy, 48, "ORDER BY"},
    {JXDBPhraseBook::GroupBy, 49, "GROUP BY"},
    {JXDBPhraseBook::Having, 50, "HAVING"},
    {JXDBPhraseBook::Values, 51, "VALUES"},
    {JXDBPhraseBook::Set, 52, "SET"},
    {JXDBPhraseBook::BeginTransaction, 53, ""},
    {JXDBPhraseBook::CommitTransaction, 54, "COMMIT TRANSACTION"},
    {JXDBPhraseBook::RollbackTransaction, 55, "ROLLBACK TRANSACTION"},
    {JXDBPhraseBook::Create, 56, "CREATE"},
    {JXDBPhraseBook::Drop, 57, "DROP"},
    {JXDBPhraseBook::Table, 58, "TABLE"},
    {JXDBPhraseBook::View, 59, "VIEW"},
    {JXDBPhraseBook::Index, 60, "INDEX"},
    {JXDBPhraseBook::Procedure, 61, "PROCEDURE"},
    {JXDBPhraseBook::As, 62, "AS"},
    {JXDBPhraseBook::Unique, 63, "UNIQUE"},
    {JXDBPhraseBook::Clustered, 64, "CLUSTERED"},
    {JXDBPhraseBook::On, 65, "ON"},
    {JXDBPhraseBook::Null, 66, "NULL"},
    {JXDBPhraseBook::NotNull, 67, "NOT NULL"},
    {JXDBPhraseBook::Ascending, 68, "ASC"},
    {JXDBPhraseBook::Descending, 69, "DESC"},
    {JXDBPhraseBook::SelectAllFrom, 82, "SELECT * FROM %0"},
    {JXDBPhraseBook::SpacedPair, 83, "%0 %1"},
    {JXDBPhraseBook::ColumnAlias, 84, "%1 %0"},
    {JXDBPhraseBook::Grant, 85, "GRANT %0 %1 TO %2"},
    {JXDBPhraseBook::Revoke, 86, "REVOKE %0 %1 FROM %2"},
    {JXDBPhraseBook::SpacedPairB, 87, "%0 %1"},
    {JXDBPhraseBook::AlterTableAdd, 95, "ALTER TABLE %0 ADD %1"},
    {JXDBPhraseBook::AlterTableDrop, 96, "ALTER TABLE %0 DROP %1"},
    {JXDBPhraseBook::Avg, 104, "AVG(%0)"},
    {JXDBPhraseBook::Cast, 105, "TO_%1(%0)"},
    {JXDBPhraseBook::CastFormat, 106, "TO_%1(%0, %2)"},
    {JXDBPhraseBook::CastFormatOptions, 107, "TO_%1(%0, %2, %3)"},
    {JXDBPhraseBook::CharLength, 108, "LENGTH(%0)"},
    {JXDBPhraseBook::Count, 109, "COUNT(%0)"},
    {JXDBPhraseBook::CountAll, 110, "COUNT(*)"},
    {JXDBPhraseBook::CountDistinct, 111, "COUNT(DISTINCT %0)"},
    {JXDBPhraseBook::CurrentUser, 112, "USER"},
    {JXDBPhraseBook::Lower, 113, "LOWER(%0)"},
    {JXDBPhraseBook::Max, 114, "MAX(%0)"},
    {JXDBPhraseBook::Min, 115, "MIN(%0)"},
    {JXDBPhraseBook::Position, 116, "INSTR(%1, %0)"},
    {JXDBPhraseBook::SessionUser, 117, "USER"},
    {JXDBPhraseBook::Substring, 118, "SUBSTR(%0, %1)"},
    {JXDBPhraseBook::SubstringLength, 119, "SUBSTR(%0, %1, %2)"},
    {JXDBPhraseBook::Sum, 120, "SUM(%0)"},
    {JXDBPhraseBook::SystemDateTime, 121, "SYSDATE"},
    {JXDBPhraseBook::SystemUser, 122, "USER"},
    {JXDBPhraseBook::Trim, 123, "LTRIM(RTRIM(%1,%0),%0)"},
    {JXDBPhraseBook::TrimLeading, 124, "LTRIM(%1,%0)"},
    {JXDBPhraseBook::TrimTrailing, 125, "RTRIM(%1,%0)"},
    {JXDBPhraseBook::Upper, 126, "UPPER(%0)"},
    {JXDBPhraseBook::CharLiteral, 139, "%d"},
    {JXDBPhraseBook::UnsignedCharLiteral, 140, "%d"},
    {JXDBPhraseBook::ShortLiteral, 141, "%ld"},
    {JXDBPhraseBook::UnsignedShortLiteral, 142, "%lu"},
    {JXDBPhraseBook::IntLiteral, 143, "%ld"},
    {JXDBPhraseBook::UnsignedIntLiteral, 144, "%lu"},
    {JXDBPhraseBook::LongLiteral, 145, "%ld"},
    {JXDBPhraseBook::UnsignedLongLiteral, 146, "%lu"},
    {JXDBPhraseBook::FloatLiteral, 147, "%.38e"},
    {JXDBPhraseBook::DoubleLiteral, 148, "%.38e"},
    {JXDBPhraseBook::DecimalLiteral, 149, "%s"},
    {JXDBPhraseBook::DateLiteral, 150, "TO_DATE('%s','YYYY/MM/DD')"},
    {JXDBPhraseBook::DateTimeLiteral, 151, "TO_DATE('%s','YYYY/MM/DD HH24:MI:SS')"},
    {JXDBPhraseBook::StringLiteral, 152, "'%s'"},
    {JXDBPhraseBook::BlobLiteral, 153, "HEXTORAW('%s')"},
    {JXDBPhraseBook::Wildcard, 154, "%"},
    {JXDBPhraseBook::BitTypeName, 162, "RAW(1)"},
    {JXDBPhraseBook::ByteTypeName, 163, "NUMBER(38,0)"},
    {JXDBPhraseBook::TinyIntTypeName, 164, "NUMBER(38,0)"},
    {JXDBPhraseBook::SmallIntTypeName, 165, "NUMBER(38,0)"},
    {JXDBPhraseBook::IntTypeName, 166, "NUMBER(38,0)"},
    {JXDBPhraseBook::RealTypeName, 167, "FLOAT"},
    {JXDBPhraseBook::FloatTypeName, 168, "FLOAT(126)"},
    {JXDBPhraseBook::CharTypeName, 169, "CHAR"},
    {JXDBPhraseBook::VarCharTypeName, 170, "VARCHAR2"},
    {JXDBPhraseBook::BinaryTypeName, 171, "RAW"},
    {JXDBPhraseBook::VarBinaryTypeName, 172, "RAW"},
    {JXDBPhraseBook::DateTypeName, 173, "DATE"},
    {JXDBPhraseBook::DateTypeNameB, 174, "DATE"},
    {JXDBPhraseBook::ScaledNumberTypeName, 175, "NUMBER(38,3)"},
    {JXDBPhraseBook::SmallDateTimeTypeName, 176, "DATE"},
    {JXDBPhraseBook::DateTimeTypeName, 177, "DATE"},
    {JXDBPhraseBook::SmallMoneyTypeName, 178, "NUMBER"},
    {JXDBPhraseBook::MoneyTypeName, 179, "NUMBER"},
    {JXDBPhraseBook::DecimalTypeName, 180, "NUMBER"},
    {JXDBPhraseBook::NumericTypeName, 181, "NUMBER"},
    {JXDBPhraseBook::TextTypeName, 182, "LONG"},
    {JXDBPhraseBook::ImageTypeName, 183, "LONG RAW"},
    {JXDBPhraseBook::Space, 191, " "},
    {JXDBPhraseBook::SingleQuote, 192, "'"},
    {JXDBPhraseBook::SingleQuoteB, 193, "'"},
    {JXDBPhraseBook::SingleQuoteC, 194, "'"},
    {JXDBPhraseBook::SingleQuoteD, 195, "'"},
    {JXDBPhraseBook::SingleQuoteE, 196, "'"},
    {JXDBPhraseBook::SingleQuoteF, 197, "'"},
    {JXDBPhraseBook::ListOpen, 198, "("},
    {JXDBPhraseBook::Comma, 199, ","},
    {JXDBPhraseBook::ListClose, 200, ")"},
    {JXDBPhraseBook::Dot, 201, "."},
    {JXDBPhraseBook::SizeOpen, 202, "("},
    {JXDBPhraseBook::SizeClose, 203, ")"},
    {JXDBPhraseBook::NullWord, 204, "NULL"},
    {JXDBPhraseBook::NullWordB, 205, "NULL"},
    {JXDBPhraseBook::StatementSeparator, 206, ";"},
    {JXDBPhraseBook::DateFormat, 207, "Y/m/d"},
    {JXDBPhraseBook::DateTimeFormat, 208, "Y/m/d H:M:S"},
    {JXDBPhraseBook::GroupOpen, 209, "("},
    {JXDBPhraseBook::GroupClose, 210, ")"},
};

// Reads the phrases array directly, indexed by the enum value. The number check and the text check
// together therefore pin a text to its slot in the array, not just to its name.
TEST(OraclePhraseBook, NamedKeysHaveTheirNumbersAndTexts)
{
    for (const Phrase& p : named) {
        // EXPECT lets the loop go on, so one run lists each wrong number by its key name.
        EXPECT_EQ(static_cast<int>(p.key), p.number) << JXDBPhraseBook::keyName(p.key);
        // A missing text ends the test here, with the key's number in the message.
        ASSERT_NE(JXDBOraclePhraseBook.phrases[p.key], nullptr) << p.number;
        // Compares characters, not pointers, so two keys may share one literal or have their own
        // copies.
        EXPECT_STREQ(JXDBOraclePhraseBook.phrases[p.key], p.text) << "key " << p.number;
    }
}

// Covers what the table leaves out. A text given to an unlisted key, say 33, fails here until the
// key gets its own row in the table.
TEST(OraclePhraseBook, EveryOtherKeyIsEmpty)
{
    // A set, so that a number listed twice counts once and the size check below notices it.
    std::set<int> listed;
    for (const Phrase& p : named)
        listed.insert(p.number);
    // The blocks add up to 32 + 30 + 6 + 2 + 23 + 16 + 22 + 20 = 151. Adding a row to the table
    // means raising this count too; a copied row whose number was not changed leaves the set one
    // short of the row count.
    EXPECT_EQ(listed.size(), 151u);
    // Starts at 0, which is not a listed number, and takes its end from the enum, so keys added at
    // the end are checked as well.
    for (int k = 0; k < JXDBPhraseBook::NumberOfPhrases; ++k) {
        const char* text = JXDBOraclePhraseBook.phrases[k];
        // Applies to listed keys too. An element left out of a pointer array's initializer is
        // null, so a book shorter than the enum stops here instead of passing null on.
        ASSERT_NE(text, nullptr) << "key " << k << " has no text";
        // Listed keys are skipped because their texts are compared in the test above.
        // BeginTransaction is among them although its text is empty.
        if (!listed.count(k)) {
            EXPECT_STREQ(text, "") << "key " << k;
        }
    }
}

// Looks texts up through operator[], where the two tests above read the array itself, so both ways
// in must agree on these keys.
TEST(OraclePhraseBook, BeginTransactionIsEmptyAndPunctuationIsBare)
{
    const JXDBPhraseBook& book = JXDBOraclePhraseBook;
    // Oracle has no statement for this: a transaction starts by itself with the first statement
    // that needs one.
    EXPECT_STREQ(book[JXDBPhraseBook::BeginTransaction], "");
    EXPECT_STREQ(book[JXDBPhraseBook::Space], " ");
    EXPECT_STREQ(book[JXDBPhraseBook::Comma], ",");
    // The trailing space is part of the text; "NOT" without it fails.
    EXPECT_STREQ(book[JXDBPhraseBook::Not], "NOT ");
}

}  // namespace
