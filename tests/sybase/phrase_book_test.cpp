// The Sybase phrase book: the words that differ from other servers' books, and the empty keys.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "JXDBSybasePhraseBook.h"

namespace {

using Key = JXDBPhraseBook;

// Pairs a key with the exact text expected for it.
struct Phrase {
    Key::JXDBPhraseKey key;
    const char* text;
};

// The numbered marks are filled in by position, so their order is part of the phrase. Sybase's
// convert takes the type first, which is why Cast has %1 before %0, and the three trim phrases use
// only %1.
TEST(SybasePhraseBook, DistinctiveTextsAreExact)
{
    // Blanks count: "NOT " ends in one so that an operand can follow directly. In the Modulo
    // phrase the middle percent sign is the operator itself and not the start of a mark.
    const Phrase phrases[] = {
        {Key::Modulo, "%0 % %1"},
        {Key::Not, "NOT "},
        {Key::LeftOuterJoin, "%0 *= %1"},
        {Key::RightOuterJoin, "%0 =* %1"},
        {Key::Insert, "INSERT"},
        {Key::BeginTransaction, "BEGIN TRANSACTION"},
        {Key::CommitTransaction, "COMMIT TRANSACTION"},
        {Key::RollbackTransaction, "ROLLBACK TRANSACTION"},
        {Key::ColumnAlias, "%0 = %1"},
        {Key::Grant, "GRANT %0 ON %1 TO %2"},
        {Key::Revoke, "REVOKE %0 ON %1 FROM %2"},
        {Key::Avg, "AVG (%0)"},
        {Key::Cast, "convert (%1, %0)"},
        {Key::CastFormat, "convert (%1, %0, %2)"},
        {Key::CastFormatOptions, "convert (%1, %0, %2)"},
        {Key::CharLength, "char_length (%0)"},
        {Key::CountAll, "COUNT (*)"},
        {Key::CountDistinct, "COUNT (DISTINCT %0)"},
        {Key::CurrentUser, "user_name()"},
        {Key::Position, "charindex (%0, %1)"},
        {Key::SessionUser, "user_name()"},
        {Key::Substring, "substring (%0, %1, 256)"},
        {Key::SubstringLength, "substring (%0, %1, %2)"},
        {Key::SystemDateTime, "getdate()"},
        {Key::SystemUser, "suser_name()"},
        {Key::Trim, "ltrim(rtrim(%1))"},
        {Key::TrimLeading, "ltrim(%1)"},
        {Key::TrimTrailing, "rtrim(%1)"},
        {Key::CharLiteral, "0x%02x"},
        {Key::UnsignedCharLiteral, "0x%02x"},
        {Key::FloatLiteral, "%.38e"},
        {Key::DateLiteral, "'%s'"},
        {Key::DateTimeLiteral, "'%s'"},
        {Key::BlobLiteral, "0x%s"},
        {Key::BitTypeName, "bit"},
        {Key::ByteTypeName, "tinyint"},
        {Key::TinyIntTypeName, "tinyint"},
        {Key::ScaledNumberTypeName, "int"},
        {Key::DateTypeName, "datetime"},
        {Key::DateTypeNameB, "datetime"},
        {Key::SmallDateTimeTypeName, "smalldatetime"},
        {Key::DateTimeTypeName, "datetime"},
        {Key::SmallMoneyTypeName, "smallmoney"},
        {Key::MoneyTypeName, "money"},
        {Key::DecimalTypeName, "decimal"},
        {Key::NumericTypeName, "numeric"},
        {Key::TextTypeName, "text"},
        {Key::ImageTypeName, "image"},
        {Key::Space, " "},
        {Key::StatementSeparator, "^go"},
        {Key::DateFormat, "Y/m/d"},
        {Key::DateTimeFormat, "Y/m/d H:M:S:u"},
    };
    for (const Phrase& p : phrases)
        EXPECT_STREQ(JXDBSybasePhraseBook[p.key], p.text) << "key " << p.key;
}

// Checks the book in both directions: keys in the gaps give an empty text, and keys outside them
// give some text. Giving a phrase to a key in a gap, or adding a key, means changing the ranges
// here too.
TEST(SybasePhraseBook, UnlistedKeysAreEmpty)
{
    // Key 0 has no phrase either. The ranges below include both ends, so 33 to 39 adds seven keys;
    // together with key 0 they make 72 empty keys out of 223.
    std::set<int> empty = {0};
    for (int k = 33; k <= 39; ++k) empty.insert(k);
    for (int k = 70; k <= 81; ++k) empty.insert(k);
    for (int k = 88; k <= 94; ++k) empty.insert(k);
    for (int k = 97; k <= 103; ++k) empty.insert(k);
    for (int k = 127; k <= 138; ++k) empty.insert(k);
    for (int k = 155; k <= 161; ++k) empty.insert(k);
    for (int k = 184; k <= 190; ++k) empty.insert(k);
    for (int k = 211; k <= 222; ++k) empty.insert(k);
    for (int k = 0; k < 223; ++k) {
        const char* text = JXDBSybasePhraseBook[static_cast<Key::JXDBPhraseKey>(k)];
        // An empty phrase is "" and not a null pointer. Asserted first because building a
        // std::string from null is undefined.
        ASSERT_NE(text, nullptr) << "key " << k;
        // count is 1 for a key in the set, so a phrase missing outside the gaps fails just as a
        // text inside one does.
        EXPECT_EQ(std::string(text).empty(), empty.count(k) == 1) << "key " << k << ": \"" << text << "\"";
    }
}

}  // namespace
