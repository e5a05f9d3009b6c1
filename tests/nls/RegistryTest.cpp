// The encoding registry: built-in aliases, the registry files and their grammar, shadowing,
// unknown names, patterns and lists.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "EncodingConverter.h"
#include "NlsTestSupport.h"
#include "TEncodingRegistry.h"
#include "nlsenc.h"

using namespace nlstest;

namespace {

// Asks for the registry at each call, because reinitializeWith puts a new one in place. Do not
// hold the reference across a termination or initialisation.
class Registry : public NlsTest {
protected:
    TEncodingRegistry& registry() { return *EncodingConverter::getEncodingRegistry(); }
};

// Reads a whole enumeration back through the public calls. The result is a set, so its size counts
// distinct pairs, and a pair listed twice would show up once.
std::set<std::pair<std::string, std::string>> listPairs(const char* from, const char* to)
{
    EncondingConverterList* list = nullptr;
    EXPECT_EQ(NLS_NewEncodingConverterEnumeration(from, to, &list), 1);
    int count = 0;
    NLS_CountEncodingConverters(list, &count);
    std::set<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < count; ++i) {
        char fromName[NLS_MAX_NAME_BUFFER], toName[NLS_MAX_NAME_BUFFER];
        EXPECT_EQ(NLS_GetEncodingConverterListItem(list, i, fromName, toName), 1);
        pairs.emplace(fromName, toName);
    }
    char fromName[NLS_MAX_NAME_BUFFER], toName[NLS_MAX_NAME_BUFFER];
    // Valid indexes run from 0 to count - 1, so count itself must be refused. For an empty list
    // this asks for index 0, which covers that case as well.
    EXPECT_EQ(NLS_GetEncodingConverterListItem(list, count, fromName, toName), -1009);
    NLS_DeleteEncodingConverterEnumeration(list);
    return pairs;
}

/* Registers the built-in ISO 8859-1 decoder once more, as `from` under `symbol`. */
int registerLatin1Decoder(const char* from, const char* symbol)
{
    // The function is borrowed from the first built-in entry, so that entry must remain the ISO
    // 8859-1 decoder or the tests using this helper convert wrongly. The record of null pointers
    // ends the table, since no length is passed.
    const NLS_StaticConverterEntry table[] = {
        {from, "ISO-10646-UCS-2", symbol, TEncodingRegistry::fStaticEntryList[0].function},
        {nullptr, nullptr, nullptr, nullptr},
    };
    return NLS_RegisterStaticLibrary(table);
}

}  // namespace

// Looks up names in mixed case and with both hyphens and underscores. The US-ASCII names lead to
// ISO 8859-1, whose first 128 codes are the same characters.
TEST_F(Registry, BuiltInAliases)
{
    const std::pair<const char*, const char*> cases[] = {
        {"us-ascii", "ISO_8859-1:1987"},
        {"US-ASCII", "ISO_8859-1:1987"},
        {"Latin1", "ISO_8859-1:1987"},
        {"ISO-8859-1", "ISO_8859-1:1987"},
        {"iso_646.irv:1991", "ISO_8859-1:1987"},
        {"euc-jp", "Extended_UNIX_Code_Packed_Format_for_Japanese"},
        {"EUC_JP", "Extended_UNIX_Code_Packed_Format_for_Japanese"},
        {"UTF-7", "UNICODE-1-1-UTF-7"},
        {"utf_7", "UNICODE-1-1-UTF-7"},
        {"imap-utf-7", "IMAP-MODIFIED-UTF-7"},
        {"unicode-1-1-utf-8", "UTF-8"},
        {"csUnicode11", "ISO-10646-UCS-2"},
        {"iso-10646-ucs-4", "ISO-10646-UCS-4"},
    };
    for (const auto& [alias, canonical] : cases)
        EXPECT_STREQ(NLS_GetNormalizedEncodingName(alias), canonical) << alias;
}

// With an empty conv30/ the registry holds the 14 built-in entries alone. Other tests here count
// from that number, so adding a built-in converter means changing them too.
TEST_F(Registry, TheBuiltInEntries)
{
    EXPECT_EQ(registry().EncodingCount(), 14);
    EXPECT_EQ(registry().GetStatus(), 1);
    for (const NLS_StaticConverterEntry& entry : TEncodingRegistry::fStaticEntryList)
        EXPECT_EQ(NLS_EncodingConverterExists(entry.fromName, entry.toName), 1) << entry.symbol;
}

// The first spelling wins: asked again in capitals, the registry returns the small-letter form it
// stored and adds nothing. The count therefore grows by one per name, not per call or spelling.
TEST_F(Registry, AnUnknownNameBecomesItsOwnAliasOnce)
{
    int before = registry().AliasCount();
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("x-private-set"), "x-private-set");
    EXPECT_EQ(registry().AliasCount(), before + 1);
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("X-PRIVATE-SET"), "x-private-set");
    EXPECT_EQ(registry().AliasCount(), before + 1);
    // Names of any length are kept whole.
    std::string longName(300, 'q');
    // A name passed in a call may have 300 characters, although a word in a registry file may have
    // no more than 63.
    EXPECT_EQ(std::string(NLS_GetNormalizedEncodingName(longName.c_str())), longName);
}

// Spaces, tabs and line ends all separate words, so a record may run over several lines. A slash
// starts a remark up to the end of the line. Alias and Java records have two words; an encoding
// record has source, target, library and symbol, closed by #.
TEST_F(Registry, TheFileGrammar)
{
    writeFile(converterDirectory() + "aliasreg.txt",
              "   / a comment line\n"
              "my-latin\tISO_8859-1:1987\n"
              "  /another comment\n"
              "utf8-alias\n\n   UTF-8 / a trailing remark is a comment too\n");
    writeFile(converterDirectory() + "javareg.txt", "ISO8859_1 ISO_8859-1:1987\n");
    // Written last because this call reads all three files again; the two before it would
    // otherwise have no effect yet.
    reinitializeWith("encreg.txt",
                     "// converters from files\n"
                     "x-one ISO-10646-UCS-2\n"
                     "  somelib\n"
                     "NewOneSymbol #\n");
    EXPECT_EQ(registry().EncodingCount(), 15);
    // Existence is answered from the record alone. The library it names is needed only when a
    // converter is made.
    EXPECT_EQ(NLS_EncodingConverterExists("x-one", "ISO-10646-UCS-2"), 1);
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("MY-LATIN"), "ISO_8859-1:1987");
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("utf8-alias"), "UTF-8");
    // If the words after the slash were read, "a" could become an alias of "trailing". Getting "a"
    // back shows that it was still unknown.
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("a"), "a");  // the remark added no alias
    EXPECT_STREQ(NLS_GetEncodingNameFromJava("ISO8859_1"), "ISO_8859-1:1987");
}

// The limit lies between 63 and 64 characters. A longer word spoils its own record only, so the
// reader must still find the start of the next one. A record that the end of the file cuts short
// is dropped.
TEST_F(Registry, OverlongAndCutRecordsAreDropped)
{
    std::string word64(64, 'w');
    std::string word63(63, 'v');
    writeFile(converterDirectory() + "aliasreg.txt",
              word64 + " UTF-8\n" + word63 + " UTF-8\nlast-alias\n");
    // Capturing starts before the files are read again, because the assertion for the overlong
    // word is printed during that reading.
    testing::internal::CaptureStderr();
    reinitializeWith("encreg.txt", "x-a ISO-10646-UCS-2 lib " + word64 + " #\n"
                                   "x-b ISO-10646-UCS-2 lib sym #\n"
                                   "x-c ISO-10646-UCS-2 lib\n");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("assert: line "), std::string::npos);
    // 14 built-in entries and one from the file. x-a has a symbol of 64 characters, and x-c ends
    // before its symbol and #.
    EXPECT_EQ(registry().EncodingCount(), 15);  // only x-b
    EXPECT_EQ(NLS_EncodingConverterExists("x-b", "ISO-10646-UCS-2"), 1);
    EXPECT_EQ(NLS_EncodingConverterExists("x-a", "ISO-10646-UCS-2"), 0);
    EXPECT_EQ(NLS_EncodingConverterExists("x-c", "ISO-10646-UCS-2"), 0);
    EXPECT_STREQ(NLS_GetNormalizedEncodingName(word63.c_str()), "UTF-8");
    EXPECT_STRNE(NLS_GetNormalizedEncodingName(word64.c_str()), "UTF-8");
    // The alias without a target was dropped, so the name is treated as unknown and comes back as
    // itself.
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("last-alias"), "last-alias");
}

// encreg.txt is read first, and the other two files depend on its presence. Its absence is no
// error, since the status stays 1, but the alias and Java files beside it have no effect.
TEST_F(Registry, AMissingEncodingFileStopsTheReading)
{
    writeFile(converterDirectory() + "aliasreg.txt", "my-latin ISO_8859-1:1987\n");
    writeFile(converterDirectory() + "javareg.txt", "ISO8859_1 ISO_8859-1:1987\n");
    NLS_EncTerminate();
    NLS_EncInitialize(nullptr, fData.path().c_str());
    EXPECT_EQ(registry().GetStatus(), 1);
    EXPECT_EQ(registry().EncodingCount(), 14);
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("my-latin"), "my-latin");
    EXPECT_EQ(NLS_GetEncodingNameFromJava("ISO8859_1"), nullptr);
}

// Entries are searched from newest to oldest: registered tables, then the files, then the built-in
// ones. The search settles on the first match, so when that one cannot be loaded there is no
// falling back to an older entry that would work.
TEST_F(Registry, NewerEntriesShadowOlderOnes)
{
    reinitializeWith("encreg.txt", "ISO_8859-1:1987 ISO-10646-UCS-2 nolib NewNothing #\n");
    // The file entry wins over the built-in one; its library does not exist.
    testing::internal::CaptureStderr();
    Converted shadowed = convertBuffer("latin1", "ISO-10646-UCS-2", "A");
    testing::internal::GetCapturedStderr();
    // The caller sees -1014, the same code as for an unknown pair. The cause, a converter that
    // could not be loaded, is found only in the registry's status, -1300.
    EXPECT_EQ(shadowed.status, -1014);
    EXPECT_EQ(registry().GetStatus(), -1300);

    // A table registered later wins over the file.
    EXPECT_EQ(registerLatin1Decoder("ISO_8859-1:1987", "NewLatin1ToUnicodeEncodingConverter"), 1);
    Converted registered = convertBuffer("latin1", "ISO-10646-UCS-2", "A");
    // The new table makes the pair work again without a new initialisation, so registering takes
    // effect at once.
    EXPECT_EQ(registered.status, 1);
    EXPECT_EQ(units(registered.bytes), u"A");
}

// A registry file says which library runs for which pair: one that others can write, or that
// lies in a folder others can write, is not read (as if missing, with a soft assertion), so it
// cannot take a pair over.
TEST_F(Registry, RegistryFilesOthersCanWriteAreNotRead)
{
    struct Case {
        const char* file;
        unsigned directoryMode;
        unsigned fileMode;
    };
    // Each row loosens either the folder or one file and leaves the rest strict. Write permission
    // for the group alone, as in 0775 and 0620, is enough for a refusal.
    const Case cases[] = {
        {"encreg.txt", 0777, 0644},
        {"encreg.txt", 0775, 0644},
        {"encreg.txt", 0755, 0666},
        {"encreg.txt", 0755, 0620},
        {"aliasreg.txt", 0755, 0646},
    };
    // The first record would shadow the built-in ISO 8859-1 decoder with a library that does not
    // exist, so reading it would turn the conversion below into a failure. The second adds a name
    // that is otherwise unknown.
    const std::string takeOver =
        "ISO_8859-1:1987 ISO-10646-UCS-2 nolib NewNothing #\n"
        "x-planted ISO-10646-UCS-2 nolib NewNothing #\n";
    for (const Case& c : cases) {
        std::ostringstream trace;
        trace << c.file << ": folder " << std::oct << c.directoryMode << ", file " << c.fileMode;
        SCOPED_TRACE(trace.str());
        // Ends the registry of the fixture or of the previous round before the files change, so
        // that the next initialisation alone decides what is visible.
        NLS_EncTerminate();
        makeDirectory(converterDirectory(), c.directoryMode);
        const bool encodings = std::string(c.file) == "encreg.txt";
        // In the aliasreg.txt row this file is empty and strict, so it is accepted and reading
        // goes on to the alias file, where it must stop.
        writeFile(converterDirectory() + "encreg.txt", encodings ? takeOver : "",
                  encodings ? c.fileMode : 0644);
        writeFile(converterDirectory() + "aliasreg.txt", "x-planted-alias UTF-8\n",
                  encodings ? 0644 : c.fileMode);
        writeFile(converterDirectory() + "javareg.txt", "PlantedJava UTF-8\n");
        testing::internal::CaptureStderr();
        NLS_EncInitialize(nullptr, fData.path().c_str());
        // Every row must print an assertion, which a merely missing file does not need to do. This
        // tells a refusal from an absence.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("assert: line "), std::string::npos);

        Converted latin1 = convertBuffer("ISO_8859-1", "ISO-10646-UCS-2", "\xE9");
        EXPECT_EQ(latin1.status, 1);
        EXPECT_EQ(units(latin1.bytes), u"\u00E9");
        EXPECT_EQ(NLS_EncodingConverterExists("x-planted", "ISO-10646-UCS-2"), 0);
        // The files after it are not read either.
        EXPECT_STREQ(NLS_GetNormalizedEncodingName("x-planted-alias"), "x-planted-alias");
        EXPECT_EQ(NLS_GetEncodingNameFromJava("PlantedJava"), nullptr);
    }
    // The same files, safely kept, are read.
    NLS_EncTerminate();
    // The last round left javareg.txt with mode 0644, so only the folder and the other two files
    // are set again. The Java name below then shows that reading reached the third file.
    makeDirectory(converterDirectory(), 0755);
    writeFile(converterDirectory() + "encreg.txt", takeOver);
    writeFile(converterDirectory() + "aliasreg.txt", "x-planted-alias UTF-8\n");
    NLS_EncInitialize(nullptr, fData.path().c_str());
    EXPECT_EQ(NLS_EncodingConverterExists("x-planted", "ISO-10646-UCS-2"), 1);
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("x-planted-alias"), "UTF-8");
    EXPECT_STREQ(NLS_GetEncodingNameFromJava("PlantedJava"), "UTF-8");
}

// Registered in small letters and requested in capitals. The name is in no alias table, so the
// match depends on case-blind comparison of the entries. Byte E9 becomes U+00E9 because the
// borrowed function is the Latin-1 decoder.
TEST_F(Registry, RegisteredTablesAreFoundInAnyCase)
{
    EXPECT_EQ(registerLatin1Decoder("x-test-latin", "MyLatinFactory"), 1);
    Converted converted = convertBuffer("X-TEST-LATIN", "ISO-10646-UCS-2", "\xE9");
    EXPECT_EQ(converted.status, 1);
    EXPECT_EQ(units(converted.bytes), u"\u00E9");
}

TEST_F(Registry, PatternsAndLists)
{
    // A star matches any name on its side, so two stars list every direct entry. Routes made of
    // two stages are not among them, or there would be more than 14.
    auto all = listPairs("*", "*");
    EXPECT_EQ(all.size(), 14u);
    auto toUCS2 = listPairs("*", "ISO-10646-UCS-2");
    EXPECT_EQ(toUCS2.size(), 7u);
    for (const auto& pair : toUCS2)
        EXPECT_EQ(pair.second, "ISO-10646-UCS-2");
    // A pair without a direct entry: the two-stage route.
    auto twoStage = listPairs("utf-8", "latin1");
    // The names were given as aliases, but the list holds the canonical ones. It has one item for
    // the whole route, not one for each stage.
    ASSERT_EQ(twoStage.size(), 1u);
    EXPECT_EQ(*twoStage.begin(), std::make_pair(std::string("UTF-8"), std::string("ISO_8859-1:1987")));
    EXPECT_TRUE(listPairs("UTF-8", "no-such").empty());

    // With fewer slots than matches, every match is still counted.
    int count = 0;
    const char* fromNames[2];
    const char* toNames[2];
    // The count can exceed the slots: here 14 matches for arrays of 2. A caller must limit its
    // loop to the smaller number, and can use the count to allocate larger arrays and ask again.
    registry().ListEncodingConverters("*", "*", fromNames, toNames, 2, &count);
    EXPECT_EQ(count, 14);
    EXPECT_EQ(registry().EnumerateEncodingConverters("*", "UTF-8"), 1);
}

// Registers all three tables on top of the built-in entries, then tries every record. Existence
// must hold for each pair, whether or not its converter can be created.
TEST_F(Registry, TheBuiltInTablesRegisterEveryPair)
{
    for (const NLS_StaticConverterEntry* table : {_STATICLINK_VTJPN_, _STATICLINK_VTCCK_, _STATICLINK_VTSB_})
        EXPECT_EQ(NLS_RegisterStaticLibrary(table), 1);
    // The three tables bring 34 records, so the total is 48.
    EXPECT_EQ(registry().EncodingCount(), 14 + 6 + 8 + 20);
    testing::internal::CaptureStderr();
    for (const NLS_StaticConverterEntry* table : {_STATICLINK_VTJPN_, _STATICLINK_VTCCK_, _STATICLINK_VTSB_}) {
        // The end of a table is the record with a null symbol, so a table without one would be
        // read past its end.
        for (const NLS_StaticConverterEntry* record = table; record->symbol; ++record) {
            EXPECT_EQ(NLS_EncodingConverterExists(record->fromName, record->toName), 1) << record->symbol;
            // A table converter that is not built yet says so with -1301; nothing else.
            EncodingConverter* converter = nullptr;
            int status = NLS_NewEncodingConverter(record->fromName, record->toName, &converter);
            EXPECT_TRUE(status == 1 || status == -1301) << record->symbol << ": " << status;
            // Pointer and status must agree: a converter on success and null otherwise, never a
            // pointer together with an error.
            EXPECT_EQ(converter != nullptr, status == 1);
            // Called on failure as well; a null converter is only refused with -1009, so no test
            // for null is needed here.
            NLS_DeleteEncodingConverter(converter);
        }
    }
    testing::internal::GetCapturedStderr();
}

// UTF-8 has converter entries, yet asking for a detector by that name gives null. The captured
// error output is dropped unread, so the test makes no demand on what is printed.
TEST_F(Registry, DetectorsAreNotReachableThroughEntries)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(registry().CreateEncodingDetector("UTF-8"), nullptr);
    testing::internal::GetCapturedStderr();
}
