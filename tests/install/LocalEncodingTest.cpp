// The locale table and the conversion of texts and property values between the locale's
// character set and UTF-8.
#include "ADM_piTree.h"
#include "LocalEncoding.h"
#include "NVPair.h"

#include "nlsenc.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Checks how texts move between the locale's character set and UTF-8, from the lookup of a locale
// name up to whole property trees. The conversion functions return heap strings, which the text
// helper copies and frees so that they can be compared by value. The locale is read from LC_ALL,
// which is shared by the whole process, so tests set it first and clear it afterwards. Conversion
// to and from the local set is tried under "C", where it means Latin-1, and under "C.UTF-8", where
// texts are copied. The last tests apply the same conversion to named values and to complete
// trees.
struct Freed {
    void operator()(char* text) const { std::free(text); }
};
using HeapText = std::unique_ptr<char, Freed>;

// Takes ownership of the string and frees it on return, so the caller must not use the pointer
// again. A null becomes "(null)", which lets a missing result be compared like any other.
std::string text(char* heapText)
{
    HeapText owned(heapText);
    return owned ? std::string(owned.get()) : std::string("(null)");
}

// Each test sets the character-type locale through the environment, as an installer run would
// find it.
class LocalEncoding : public testing::Test {
protected:
    // LC_ALL overrides LC_CTYPE, which is cleared so that only the given name is in play.
    void useLocale(const char* name)
    {
        setenv("LC_ALL", name, 1);
        unsetenv("LC_CTYPE");
    }
    // Resets both the environment and the process's character-type locale, since either would
    // carry over into the next test.
    void TearDown() override
    {
        unsetenv("LC_ALL");
        std::setlocale(LC_CTYPE, "C");
    }
};

TEST(LocaleTable, EveryEntryAndNamesItDoesNotHold)
{
    // Names must match in full and in case: "en_US" is found, while "en", "EN_US" and "en_GB" are
    // not. There is no fallback from a region to its language.
    const std::pair<const char*, const char*> cases[] = {
        {"C", "ISO_8859-1:1987"},
        {"de", "ISO_8859-1:1987"},
        {"en_US", "ISO_8859-1:1987"},
        {"es", "ISO_8859-1:1987"},
        {"fr", "ISO_8859-1:1987"},
        {"iso_8859_1", "ISO_8859-1:1987"},
        {"it", "ISO_8859-1:1987"},
        {"ja", "Extended_UNIX_Code_Packed_Format_for_Japanese"},
        {"ja_JP.EUC", "Extended_UNIX_Code_Packed_Format_for_Japanese"},
        {"ja_JP.PCK", "Shift_JIS"},
        {"japanese", "Extended_UNIX_Code_Packed_Format_for_Japanese"},
        {"ko", "EUC-KR"},
        {"sv", "ISO_8859-1:1987"},
        {"zh", "GB2312"},
        {"zh_TW", "cns11643_1"},
        {"en_GB", "(null)"},
        {"C.UTF-8", "(null)"},
        {"EN_US", "(null)"},
        {"en", "(null)"},
        {"", "(null)"},
        {"!", "(null)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(GetCharsetFromLocale(c.first)), c.second) << c.first;
    }
    EXPECT_EQ(GetCharsetFromLocale(nullptr), nullptr);
}

// The name comes back as it was set, including names such as "C.UTF-8" that the locale table does
// not hold.
TEST_F(LocalEncoding, LocaleNameComesFromTheEnvironment)
{
    useLocale("C");
    EXPECT_EQ(text(GetNormalizedLocaleName()), "C");
    useLocale("C.UTF-8");
    EXPECT_EQ(text(GetNormalizedLocaleName()), "C.UTF-8");
}

TEST_F(LocalEncoding, UnderTheCLocaleLatin1ConvertsBothWays)
{
    useLocale("C");
    // The single byte E9 becomes the pair C3 A9, and the next line reverses it. Empty texts stay
    // empty, while null stays null.
    EXPECT_EQ(text(localToUTF8("caf\xE9")), "caf\xC3\xA9");
    EXPECT_EQ(text(UTF8ToLocal("caf\xC3\xA9")), "caf\xE9");
    EXPECT_EQ(text(localToUTF8("plain")), "plain");
    EXPECT_EQ(text(UTF8ToLocal("plain")), "plain");
    EXPECT_EQ(text(localToUTF8("")), "");
    EXPECT_EQ(text(UTF8ToLocal("")), "");
    EXPECT_EQ(localToUTF8(nullptr), nullptr);
    EXPECT_EQ(UTF8ToLocal(nullptr), nullptr);
    // A character Latin-1 lacks becomes '?'.
    EXPECT_EQ(text(UTF8ToLocal("5 \xE2\x82\xAC")), "5 ?");
}

TEST_F(LocalEncoding, TextsThatCannotBeConvertedComeBackUnchanged)
{
    useLocale("C");
    // Not UTF-8: the last character is cut.
    EXPECT_EQ(text(UTF8ToLocal("ab\xC3")), "ab\xC3");
    // Conversion is all or nothing: the valid C3 A9 before the cut character is not turned into E9
    // either.
    EXPECT_EQ(text(UTF8ToLocal("caf\xC3\xA9 \xE2\x82")), "caf\xC3\xA9 \xE2\x82");
}

TEST_F(LocalEncoding, UnderCUtf8BothDirectionsCopy)
{
    useLocale("C.UTF-8");
    EXPECT_EQ(text(localToUTF8("caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(text(UTF8ToLocal("caf\xC3\xA9")), "caf\xC3\xA9");
    // A lone E9 is not valid UTF-8, but it passes through unchanged: copying does not validate the
    // text.
    EXPECT_EQ(text(localToUTF8("caf\xE9")), "caf\xE9");
}

TEST(EncodingConversion, TheTableEncodingsConvertThroughTheBuiltInTables)
{
    struct Case {
        const char* encoding;
        const char* local;
        const char* utf8;
    };
    // The first two rows share the UTF-8 text E3 81 82 but differ in local bytes, 82 A0 and A4 A2,
    // so mixing up the two Japanese encodings would fail. The loop checks each row in both
    // directions.
    const Case cases[] = {
        {"Shift_JIS", "\x82\xA0", "\xE3\x81\x82"},
        {"Extended_UNIX_Code_Packed_Format_for_Japanese", "\xA4\xA2", "\xE3\x81\x82"},
        {"GB2312", "\xD6\xD0", "\xE4\xB8\xAD"},
        {"ISO_8859-1:1987", "\xFC", "\xC3\xBC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(convertBetweenEncodings(c.local, c.encoding, "UTF-8")), c.utf8) << c.encoding;
        EXPECT_EQ(text(convertBetweenEncodings(c.utf8, "UTF-8", c.encoding)), c.local) << c.encoding;
    }
}

TEST(EncodingConversion, WithoutAConverterTheTextComesBackUnchanged)
{
    // The table names EUC-KR for "ko", and the library has no converter of that name.
    EXPECT_EQ(text(convertBetweenEncodings("\xB0\xA1", "EUC-KR", "UTF-8")), "\xB0\xA1");
    EXPECT_EQ(text(convertBetweenEncodings("\xEA\xB0\x80", "UTF-8", "EUC-KR")), "\xEA\xB0\x80");
    // A null encoding name is treated like an unknown one and the text is returned. Only a null
    // text gives null.
    EXPECT_EQ(text(convertBetweenEncodings("x\xE9", nullptr, "UTF-8")), "x\xE9");
    EXPECT_EQ(convertBetweenEncodings(nullptr, "UTF-8", "GB2312"), nullptr);
}

// Counts the library's lock calls: the library takes its lock while it builds a registry.
int lockCalls = 0;
int countLock(void*)
{
    ++lockCalls;
    return 0;
}
// Unlocking is not counted, so one lock and unlock pair adds just 1.
int countUnlock(void*)
{
    return 0;
}

TEST_F(LocalEncoding, AsciiTextsToTheLocalSetDoNotTouchTheLibrary)
{
    useLocale("C");
    const MutexImplementation counting = {nullptr, countLock, countUnlock};
    // The counting lock has to be accepted by the library, or a count of zero below would prove
    // nothing.
    ASSERT_EQ(NLS_EncInitialize(&counting, nullptr), 1);
    // Cleared after initialization so that locks taken during setup are not counted.
    lockCalls = 0;
    EXPECT_EQ(text(UTF8ToLocal("only ascii")), "only ascii");
    EXPECT_EQ(lockCalls, 0);
    EXPECT_EQ(text(UTF8ToLocal("\xC3\xA9")), "\xE9");
    // The counterpart to the zero above: a text that is not ASCII does reach the library, which
    // shows that the counter works.
    EXPECT_GT(lockCalls, 0);
}

TEST(PropertyEncoding, ByNameOnlyThatPairOrList)
{
    setenv("LC_ALL", "C", 1);
    ADM_piTree* tree = ADM_pi_init(nullptr);
    ADM_pi_setValue(tree, "Title", "caf\xE9");
    ADM_pi_setValue(tree, "Other", "\xE9t\xE9");
    ADM_pi_setCapability(tree, "Names", "Jos\xE9");
    ADM_pi_setCapability(tree, "Names", "Ren\xE9");
    ADM_pi_setCapability(tree, "Kept", "\xE0");
    ADM_piTree* section = ADM_pi_addSection(tree, "Section");
    ADM_pi_setValue(section, "Title", "\xFC");

    // The name matches whatever its case, and each item of the list is converted. The last
    // argument gives the direction: 1 for UTF-8, 0 for the local set.
    ADM_pi_convertEncoding(tree, "names", 1);
    std::vector<std::string> items;
    ASSERT_EQ(ADM_pi_list(tree, "Names", &items), 2);
    EXPECT_EQ(items[0], "Jos\xC3\xA9");
    EXPECT_EQ(items[1], "Ren\xC3\xA9");
    EXPECT_STREQ(ADM_pi_value(tree, "Title"), "caf\xE9");
    // The vector's old items are replaced, so index 0 is now the first item of "Kept".
    ADM_pi_list(tree, "Kept", &items);
    EXPECT_EQ(items[0], "\xE0");

    ADM_pi_convertEncoding(tree, "TITLE", 1);
    EXPECT_STREQ(ADM_pi_value(tree, "Title"), "caf\xC3\xA9");
    EXPECT_STREQ(ADM_pi_value(tree, "Other"), "\xE9t\xE9");
    // A conversion by name stays at the level it was called on: the section's own "Title" keeps
    // its byte FC.
    EXPECT_STREQ(ADM_pi_value(section, "Title"), "\xFC");

    ADM_pi_convertEncoding(tree, "Names", 0);
    ADM_pi_list(tree, "Names", &items);
    EXPECT_EQ(items[0], "Jos\xE9");
    ADM_pi_done(tree);
    unsetenv("LC_ALL");
}

TEST(PropertyEncoding, WithoutANameEveryValueOfEverySectionButNoBoolean)
{
    setenv("LC_ALL", "C", 1);
    NVPair pairs;
    pairs.set("Top", "\xE9");
    pairs.add("List", "\xE8");
    pairs.set("Inner", "Value", "\xEA");
    pairs.add("Inner", "Items", "\xEB");
    // The section objects show the same data as pairs, so converting through pairs must be visible
    // through inner and deeper too.
    std::unique_ptr<NVPair> inner = pairs.getSection("Inner");
    std::unique_ptr<NVPair> deeper = inner->createSection("Deeper");
    deeper->set("Deep", "\xF1");
    // A separate tree holds the Boolean, which must still answer 1 after a conversion that names
    // no value.
    ADM_piTree root;
    ADM_pi_setBoolean(&root, "Flag", "true");
    ADM_pi_convertEncoding(&root, nullptr, 1);
    EXPECT_EQ(ADM_pi_canDo(&root, "Flag", nullptr), 1);

    // Without a name the conversion goes down through the sections, here two levels to "Deep", and
    // covers single values and list items alike.
    pairs.toUTF8(nullptr);
    EXPECT_STREQ(pairs.get("Top"), "\xC3\xA9");
    EXPECT_STREQ(pairs.getListItem("List", 0), "\xC3\xA8");
    EXPECT_STREQ(inner->get("Value"), "\xC3\xAA");
    EXPECT_STREQ(inner->getListItem("Items", 0), "\xC3\xAB");
    EXPECT_STREQ(deeper->get("Deep"), "\xC3\xB1");

    // The way back must restore the original bytes at each of the levels checked.
    pairs.toLocal(nullptr);
    EXPECT_STREQ(pairs.get("Top"), "\xE9");
    EXPECT_STREQ(inner->getListItem("Items", 0), "\xEB");
    EXPECT_STREQ(deeper->get("Deep"), "\xF1");
    unsetenv("LC_ALL");
}

}  // namespace
