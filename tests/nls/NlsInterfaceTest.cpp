// The NLS_ functions: initialisation and the converter directory, argument checks, the stream
// protocol, the caller's lock, name look-ups and the soft assertion line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "EncodingConverter.h"
#include "NlsTestSupport.h"
#include "nlsenc.h"

using namespace nlstest;

namespace {

// A registry record that only the directory under test holds: a Latin-1 alias.
const char kMarkerAliases[] = "marker-name ISO_8859-1:1987\n";
// This text begins with a slash, so the reader takes it as a remark and adds no entry. Only the
// file's presence matters: without encreg.txt the alias file is not read either.
const char kMarkerEncodings[] = "/ a file that exists, so that aliasreg.txt is read\n";

// Builds the smallest data directory that can be told apart from others. The parent is made first
// because makeDirectory makes one level only, and the modes stay at their defaults because files
// or folders that others can write are refused.
void placeMarker(const std::string& dataDirectory)
{
    makeDirectory(dataDirectory);
    makeDirectory(dataDirectory + "/conv30");
    writeFile(dataDirectory + "/conv30/encreg.txt", kMarkerEncodings);
    writeFile(dataDirectory + "/conv30/aliasreg.txt", kMarkerAliases);
}

// Asks in capitals for a name that the file holds in small letters, so a match also needs the
// case-blind look-up. An unknown name comes back as itself, here "MARKER-NAME", which makes the
// comparison false rather than null. The look-up initialises the library if nothing has done so
// yet.
bool markerVisible()
{
    return std::string(NLS_GetNormalizedEncodingName("MARKER-NAME")) == "ISO_8859-1:1987";
}

// Changes the working directory for one scope, for tests of relative paths. Declare it after the
// TempDir it enters: locals are destroyed in reverse order, so the process leaves the directory
// before it is removed.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path)
    {
        char buffer[4096];
        // If the old directory cannot be read, the destructor goes to the root, which exists,
        // instead of staying in a directory about to be deleted.
        fOld = getcwd(buffer, sizeof buffer) ? buffer : "/";
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~WorkingDirectory() { (void)chdir(fOld.c_str()); }

private:
    std::string fOld;
};

}  // namespace

// Every row must end at the same place, conv30/ below a fresh directory. Each round makes its own
// directory, so a registry left over from the round before would fail the path check.
TEST(NlsInitialize, ChoosesTheDataDirectory)
{
    struct Case {
        const char* name;
        bool argument;         // pass the directory as argument
        bool trailingSlash;
        bool environment;      // set VT_NLS_DATADIRECTORY to it
        bool emptyArgument;    // pass "" as argument
    };
    const Case cases[] = {
        {"argument", true, false, false, false},
        {"argument with slash", true, true, false, false},
        {"environment", false, false, true, false},
        {"empty argument, environment", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        placeMarker(data.path());
        // With the slash the argument is "<dir>/", yet the expected path below is still
        // "<dir>/conv30/" with a single slash between the parts.
        std::string directory = data.path() + (c.trailingSlash ? "/" : "");
        if (c.environment)
            setenv("VT_NLS_DATADIRECTORY", directory.c_str(), 1);
        else
            unsetenv("VT_NLS_DATADIRECTORY");
        // Three kinds of argument are passed: the directory, "" and null. The last two must both
        // fall through to the environment variable, so an empty string does not mean the current
        // directory.
        EXPECT_EQ(NLS_EncInitialize(nullptr, c.argument ? directory.c_str() : (c.emptyArgument ? "" : nullptr)), 1);
        EXPECT_TRUE(markerVisible());
        EXPECT_EQ(std::string(EncodingConverter::getDataDirectory()), data.path() + "/conv30/");
        EXPECT_EQ(NLS_EncTerminate(), 1);
        // The variable is process-wide and names a directory that goes away at the end of this
        // round. Left set, it would steer later tests that initialise without an argument.
        unsetenv("VT_NLS_DATADIRECTORY");
    }
}

TEST(NlsInitialize, DefaultsToTheRelativeConverterDirectory)
{
    TempDir data;
    placeMarker(data.path());
    unsetenv("VT_NLS_DATADIRECTORY");
    // Entered before the initialisation, because the default path is relative and is resolved
    // against the working directory when the registry files are opened.
    WorkingDirectory inside(data.path());
    EXPECT_EQ(NLS_EncInitialize(nullptr, nullptr), 1);
    EXPECT_STREQ(EncodingConverter::getDataDirectory(), "./conv30/");
    EXPECT_TRUE(markerVisible());
    NLS_EncTerminate();
}

TEST(NlsInitialize, LazyInitialisationUsesTheEnvironment)
{
    TempDir data;
    placeMarker(data.path());
    setenv("VT_NLS_DATADIRECTORY", data.path().c_str(), 1);
    EXPECT_TRUE(markerVisible());  // no NLS_EncInitialize before
    // Ends the registry that the look-up made by itself. Otherwise it would last into the next
    // test, which could then not observe a first initialisation.
    NLS_EncTerminate();
    unsetenv("VT_NLS_DATADIRECTORY");
}

// Follows one name pointer and one converter across a second initialisation and a termination. The
// two have different lifetimes: the name is good until NLS_EncTerminate, the converter until its
// own deletion.
TEST(NlsInitialize, EachInitialisationMakesANewRegistryAndOldConvertersStayUsable)
{
    TempDir data;
    placeMarker(data.path());
    NLS_EncInitialize(nullptr, data.path().c_str());
    EncodingConverter* converter = nullptr;
    ASSERT_EQ(NLS_NewEncodingConverter("marker-name", "UTF-8", &converter), 1);
    // The pointer is kept on purpose and not copied into a string, so that the later comparison
    // reads the first registry's memory.
    const char* oldName = NLS_GetNormalizedEncodingName("marker-name");

    TempDir other;
    // This directory has conv30/ but no encreg.txt, so its registry has the built-in entries and
    // no marker.
    makeDirectory(other.path() + "/conv30");
    NLS_EncInitialize(nullptr, other.path().c_str());
    EXPECT_FALSE(markerVisible());
    // The old registry's names stay valid until NLS_EncTerminate.
    EXPECT_STREQ(oldName, "ISO_8859-1:1987");
    char output[16];
    int written = 0;
    // Latin-1 E9 is U+00E9. In UTF-8 the upper bits give C0 | 3 = C3 and the lower six give 80 |
    // 29 = A9, which are the two bytes expected below.
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "\xE9", 1, output, sizeof output, &written), 1);
    EXPECT_EQ(std::string(output, written), "\xC3\xA9");
    NLS_EncTerminate();
    // ... and the converter outlives the termination.
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "A", 1, output, sizeof output, &written), 1);
    EXPECT_EQ(NLS_DeleteEncodingConverter(converter), 1);
}

// Adds nothing to NlsTest. The separate name groups the tests, and each one gets an empty conv30/
// and a newly initialised library.
class NlsArguments : public NlsTest {};

// A bad argument gives the status -1009 and no crash. The exception is NLS_GetResultBufferSize,
// which returns a size and not a status, and so reports refusal as 0.
TEST_F(NlsArguments, NullHandlesAndArgumentsAreRefused)
{
    char buffer[64];
    int value = 7;
    EXPECT_EQ(NLS_RegisterStaticLibrary(nullptr), -1009);
    EXPECT_EQ(NLS_DeleteEncodingConverter(nullptr), -1009);
    EXPECT_EQ(NLS_ConvertStreamBuffer(nullptr, "a", 1, buffer, 8, &value), -1009);
    EXPECT_EQ(NLS_GetConversionOverflowSize(nullptr, &value), -1009);
    EXPECT_EQ(NLS_ConverterGetOverflow(nullptr, buffer, 8, &value), -1009);
    EXPECT_EQ(NLS_ResetEncodingConverter(nullptr), -1009);
    EXPECT_EQ(NLS_GetConversionRemSize(nullptr, &value), -1009);
    EXPECT_EQ(NLS_GetConversionRem(nullptr, buffer, 8, &value), -1009);
    EXPECT_EQ(NLS_DeleteEncodingConverterEnumeration(nullptr), -1009);
    EXPECT_EQ(NLS_CountEncodingConverters(nullptr, &value), -1009);
    EXPECT_EQ(NLS_GetEncodingConverterListItem(nullptr, 0, buffer, buffer), -1009);

    // A pointer that is not null but leads to no converter. It is never used as one; it only makes
    // the null check below prove that a refused call clears the caller's pointer.
    EncodingConverter* converter = reinterpret_cast<EncodingConverter*>(&value);
    EXPECT_EQ(NLS_NewEncodingConverter(nullptr, "UTF-8", &converter), -1009);
    EXPECT_EQ(converter, nullptr);

    // Negative lengths and sizes never reach a converter.
    ASSERT_EQ(NLS_NewEncodingConverter("UTF-8", "latin1", &converter), 1);
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "a", -1, buffer, 8, &value), -1009);
    // A refused conversion also sets the count to 0, so a caller who appends that many bytes
    // without looking at the status adds nothing.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "a", 1, buffer, -8, &value), -1009);
    EXPECT_EQ(NLS_ConverterGetOverflow(converter, buffer, -1, &value), -1009);
    EXPECT_EQ(NLS_GetResultBufferSize("a", -1, "UTF-8", "latin1"), 0);
    NLS_DeleteEncodingConverter(converter);
}

// Each row spoils one argument and keeps the others valid, so a refusal can be put down to that
// argument alone.
TEST_F(NlsArguments, ConvertBufferChecksItsArguments)
{
    char output[8] = {};
    struct Case {
        const char* name;
        const char* from;
        const char* input;
        int length;
        char* out;
        int size;
    };
    const Case cases[] = {
        {"null from", nullptr, "a", 1, output, 8},
        {"null input", "UTF-8", nullptr, 1, output, 8},
        {"null output", "UTF-8", "a", 1, nullptr, 8},
        {"size 0", "UTF-8", "a", 1, output, 0},
        {"negative size", "UTF-8", "a", 1, output, -4},
        {"negative length", "UTF-8", "a", -1, output, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 99, a count no call here could give with 8 bytes of room, so the 0 checked
        // below must have been written by the refused call.
        int written = 99;
        EXPECT_EQ(NLS_ConvertBuffer(c.from, "ISO-10646-UCS-2", c.input, c.length, c.out, c.size, &written), -1009);
        EXPECT_EQ(written, 0);
    }
    // The count itself is required too: with nowhere to store it the call is refused, even though
    // the remaining arguments are valid.
    EXPECT_EQ(NLS_ConvertBuffer("UTF-8", "UCS-2", "a", 1, output, 8, nullptr), -1009);
}

// The same unknown name gives different codes by route: -1014 from the one-shot conversion, -1301
// from creating a converter. The existence and size queries answer 0. Callers that compare codes
// must know which function they called.
TEST_F(NlsArguments, UnknownPairs)
{
    char output[8];
    // Filled with a known letter, so that the check of output[0] shows a failed look-up leaving
    // the caller's buffer untouched.
    std::memset(output, 'x', sizeof output);
    int written = 99;
    EXPECT_EQ(NLS_ConvertBuffer("no-such-encoding", "UTF-8", "abc", 3, output, 8, &written), -1014);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(output[0], 'x');

    EncodingConverter* converter = reinterpret_cast<EncodingConverter*>(output);
    EXPECT_EQ(NLS_NewEncodingConverter("no-such-encoding", "UTF-8", &converter), -1301);
    EXPECT_EQ(converter, nullptr);
    EXPECT_EQ(NLS_EncodingConverterExists("no-such-encoding", "UTF-8"), 0);
    EXPECT_EQ(NLS_GetResultBufferSize("abc", 3, "no-such-encoding", "UTF-8"), 0);
}

class NlsStream : public NlsTest {};

// Runs one text through a buffer that is too small and compares the joined pieces with a one-shot
// conversion. Status 2 means that more output waits, and 1 that the input is used up.
TEST_F(NlsStream, OverflowIsDeliveredPieceByPiece)
{
    // The literal is broken after \x9F because the following "e" is a hexadecimal digit and would
    // be taken into the escape. The text is 25 bytes long, with characters of one, two and three
    // bytes.
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x82\xAC 100";
    Converted whole = convertBuffer("UTF-8", "ISO-10646-UCS-2", text);
    ASSERT_EQ(whole.status, 1);

    EncodingConverter* converter = nullptr;
    ASSERT_EQ(NLS_NewEncodingConverter("UTF-8", "ISO-10646-UCS-2", &converter), 1);
    // Six bytes hold three UCS-2 units, far fewer than the text needs, so the first call must stop
    // early.
    char output[6];
    int written = 0;
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, text.data(), static_cast<int>(text.size()), output,
                                      sizeof output, &written), 2);
    std::string collected(output, written);
    int overflow = 0;
    EXPECT_EQ(NLS_GetConversionOverflowSize(converter, &overflow), 1);
    // "G", "r" and the two bytes of U+00FC went out; the 0 unit did not fit.
    EXPECT_EQ(written, 6);
    // The kept input is 25 - 4 = 21 bytes, and the answer is 7 for each of them, 147. It is an
    // upper estimate for sizing a buffer, not the exact number of bytes still to come.
    EXPECT_EQ(overflow, static_cast<int>(text.size() - 4) * 7);

    // Starts at 2 to enter the loop. The first piece is already in the collected string, so the
    // loop must append and never restart it.
    int status = 2;
    while (status == 2) {
        status = NLS_ConverterGetOverflow(converter, output, sizeof output, &written);
        collected.append(output, written);
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(collected, whole.bytes);

    // Starts at -1, so that the 0 below is an answer and not the initial value. Once all input is
    // consumed, no remainder is left to fetch.
    int size = -1;
    EXPECT_EQ(NLS_GetConversionRemSize(converter, &size), 1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(NLS_GetConversionRem(converter, output, sizeof output, &written), 1);
    EXPECT_EQ(written, 0);
    // A buffer of size 0 is refused even when nothing is waiting, so it cannot serve as a way to
    // poll the status.
    EXPECT_EQ(NLS_ConverterGetOverflow(converter, output, 0, &written), -1009);
    NLS_DeleteEncodingConverter(converter);
}

TEST_F(NlsStream, ResetDropsTheKeptInput)
{
    EncodingConverter* converter = nullptr;
    ASSERT_EQ(NLS_NewEncodingConverter("UTF-8", "ISO-10646-UCS-2", &converter), 1);
    char output[64];
    int written = 0;
    // E3 81 opens a three-byte sequence whose last byte is absent. The call reports -1304 and
    // keeps those two bytes, which the overflow size shows as 2 * 7 = 14.
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "ab\xE3\x81", 4, output, sizeof output, &written), -1304);
    int overflow = 0;
    NLS_GetConversionOverflowSize(converter, &overflow);
    EXPECT_EQ(overflow, 14);
    EXPECT_EQ(NLS_ResetEncodingConverter(converter), 1);
    NLS_GetConversionOverflowSize(converter, &overflow);
    EXPECT_EQ(overflow, 0);
    // The output must be "c" alone. Without the reset, the two kept bytes would still stand in
    // front of the new input.
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "c", 1, output, sizeof output, &written), 1);
    EXPECT_EQ(units(std::string(output, written)), u"c");
    NLS_DeleteEncodingConverter(converter);
}

namespace {

// Records what the library does with the caller's lock. The held flag marks the time between lock
// and unlock; nested stays true once a second lock arrives in that time.
struct LockCounter {
    int locks = 0;
    int unlocks = 0;
    bool held = false;
    bool nested = false;
};

// Takes no real lock, so a nested call is recorded where a plain mutex would hang. The check must
// come before held is set, or every call would count as nested.
int countLock(void* data)
{
    auto* counter = static_cast<LockCounter*>(data);
    if (counter->held)
        counter->nested = true;
    counter->held = true;
    ++counter->locks;
    return 0;
}

int countUnlock(void* data)
{
    auto* counter = static_cast<LockCounter*>(data);
    counter->held = false;
    ++counter->unlocks;
    return 0;
}

}  // namespace

TEST(NlsLock, BuildingReadingAndNewNamesTakeTheCallersLock)
{
    TempDir data;
    placeMarker(data.path());
    LockCounter counter;
    // The first member is the pointer handed to both callbacks. Both this structure and the
    // counter live on the stack, so they must outlast the library's use of them, which ends at
    // NLS_EncTerminate.
    MutexImplementation lock{&counter, countLock, countUnlock};
    NLS_EncInitialize(&lock, data.path().c_str());
    // Building the registry and reading its files: one pair each.
    EXPECT_EQ(counter.locks, 2);
    EXPECT_EQ(counter.unlocks, 2);

    NLS_GetNormalizedEncodingName("latin1");  // known: no lock
    EXPECT_EQ(counter.locks, 2);
    // An unknown name is stored as an alias of itself. That changes the table, and so takes one
    // lock and unlock, while the known name before it only reads.
    NLS_GetNormalizedEncodingName("a-name-never-seen");
    EXPECT_EQ(counter.locks, 3);
    EXPECT_EQ(counter.unlocks, 3);
    EXPECT_FALSE(counter.nested);

    NLS_EncTerminate();
    NLS_GetNormalizedEncodingName("another-new-name");  // initialises again, without a lock
    EXPECT_EQ(counter.locks, 3);
    NLS_EncTerminate();
}

class NlsNames : public NlsTest {};

// Missing names are answered differently: normalising returns an unknown name unchanged, the two
// Java look-ups return null. A null argument gives "*" from all three.
TEST_F(NlsNames, LookUps)
{
    EXPECT_STREQ(NLS_GetNormalizedEncodingName(nullptr), "*");
    EXPECT_STREQ(NLS_GetJavaEncodingName(nullptr), "*");
    EXPECT_STREQ(NLS_GetEncodingNameFromJava(nullptr), "*");
    EXPECT_STREQ(NLS_GetNormalizedEncodingName("X-Unknown-Thing"), "X-Unknown-Thing");
    EXPECT_EQ(NLS_GetJavaEncodingName("UTF-8"), nullptr);
    EXPECT_EQ(NLS_GetEncodingNameFromJava("UTF8"), nullptr);

    // The encoding and alias files are made first, even though empty, because reading stops at a
    // missing encreg.txt and javareg.txt would then go unread.
    writeFile(converterDirectory() + "aliasreg.txt", "");
    reinitializeWith("encreg.txt", "");
    reinitializeWith("javareg.txt", "UTF8 UTF-8\nISO8859_1 ISO_8859-1:1987\n");
    EXPECT_STREQ(NLS_GetEncodingNameFromJava("UTF8"), "UTF-8");
    // Java names match in any case, but the answer keeps the spelling of the file.
    EXPECT_STREQ(NLS_GetEncodingNameFromJava("utf8"), "UTF-8");
    EXPECT_STREQ(NLS_GetJavaEncodingName("ISO_8859-1:1987"), "ISO8859_1");
    // Java look-ups take the name as given, without the alias table.
    EXPECT_EQ(NLS_GetJavaEncodingName("latin1"), nullptr);
}

// Even empty input gets one answer. The reserved field starts at 42 and must still hold it, so the
// call fills in the other fields without clearing the whole structure.
TEST_F(NlsNames, DetectionForUCS2AnswersLatin1)
{
    _NLS_AUTO_DETECT_RESULT result{nullptr, 0, 42, 9};
    int found = 0;
    EXPECT_EQ(NLS_DetectEncodingForUCS2("", 0, &result, nullptr, &found), 1);
    EXPECT_STREQ(result.encodingName, "ISO_8859-1:1987");
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.invalid, 0);
    EXPECT_EQ(result.reserved, 42);
    EXPECT_EQ(found, 1);
}

TEST(NlsAssert, TheSoftAssertionLine)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(NLS_RegisterStaticLibrary(nullptr), -1009);
    std::string line = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(line.rfind("assert: line ", 0), 0u) << line;
    // Stops the test on a shorter line, because size() - 2 would wrap round to a huge position and
    // substr would throw.
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\a\n");
    EXPECT_NE(line.find(", file "), std::string::npos);
    NLS_EncTerminate();
}
