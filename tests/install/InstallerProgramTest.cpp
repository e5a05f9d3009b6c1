// The built ssjsdb-install run on sample server roots.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

// Compared as a whole with standard error, where the installer puts its success text. One extra
// line of output, such as a warning, makes the comparison fail.
const char* const successText = "VBS SSJS Database Support installed successfully.\n";
// startLine and infoLine are complete log lines. The log of a good run is an empty line, then
// these two, so a log that two runs have appended to holds that group twice.
const char* const startLine = "[Brevenor] Start Installing VBS SSJS Database Support...\n";
const char* const infoLine = "[Brevenor] Info VBS SSJS Database Support installed successfully.\n";

// The order of the lines matters. ServerRoot and FullMachineName stand before the [Brevenor] line,
// and a ServerRoot placed after it counts as not specified, as the case
// ServerRootOnlyInsideTheSection shows. The root is written without quotes, so blanks in it are
// part of the value.
std::string script(const std::string& root, const std::string& components = "ssjsdb",
                   const std::string& machine = "acme.example.com")
{
    return "ServerRoot = " + root + "\nFullMachineName = " + machine + "\n[Brevenor]\nComponents = " +
           components + "\n";
}

// The program is a parameter because InstallerWithoutPrivileges runs a copy instead of the built
// file. It becomes the first word of the argument vector, ahead of the options. The directory
// matters to tests whose script names a relative root or whose root holds shell commands.
ProgramResult runInstaller(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& directory = "")
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCapturing(argv, directory);
}

ProgramResult install(const std::vector<std::string>& arguments, const std::string& directory = "")
{
    return runInstaller(INSTALLER_PROGRAM, arguments, directory);
}

// The fixture supplies paths and leaves the server root to each test, since some need another
// folder name, a root without Perl or one without a setup folder. dir must stay declared before
// the two paths, because their initializers use it.
class InstallerProgram : public ::testing::Test {
protected:
    TempDir dir;
    std::string rootPath = dir / "root";
    std::string scriptPath = dir / "install.inf";
};

TEST_F(InstallerProgram, FirstRunRegistersAndRunsCreateIndexThenReRunChangesNothing)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));

    ProgramResult first = install({"-f", scriptPath});
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_EQ(first.standardError, successText);
    EXPECT_EQ(first.standardOutput, "");
    // Each flag is followed by a colon, and ssjsdb is the fifth of eight. Without an earlier list
    // the other flags are written as 0, which gives 0:0:0:0:1:0:0:0:.
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
    EXPECT_EQ(readFile(rootPath + "/setup/install.log"), std::string("\n") + startLine + infoLine);
    // A recorded call reads as the number of arguments, then each argument in brackets. The
    // comparison also fixes the order: -a first, then -s.
    std::vector<std::string> expectedCalls{"2[-a][" + rootPath + "]", "2[-s][" + rootPath + "]"};
    EXPECT_EQ(root.calls(), expectedCalls);
    // The exact listing also shows that writing the package list leaves no temporary file in the
    // setup folder.
    EXPECT_EQ(entries(rootPath + "/setup"), (std::vector<std::string>{"install.log", "installed.pkg"}));

    ProgramResult again = install({"-f", scriptPath});
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.standardError, successText);
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
    // The recorded calls add up over both runs, so a second round of createIndex would give four
    // entries here instead of the same two.
    EXPECT_EQ(root.calls(), expectedCalls) << "createIndex must not run for an installed component";
    EXPECT_EQ(readFile(rootPath + "/setup/install.log"),
              std::string("\n") + startLine + infoLine + "\n" + startLine + infoLine);
}

TEST_F(InstallerProgram, ComponentsAreMatchedWithoutRegardToCase)
{
    SampleServerRoot root(rootPath);
    // This also covers a comma followed by a blank as separator, and a component, jre, that sets
    // no flag in the list.
    writeFile(scriptPath, script(rootPath, "jre, SSJSDB"));
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
}

TEST_F(InstallerProgram, WithoutSsjsdbSelectedNothingIsRegisteredButCreateIndexRuns)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath, "jre java"));
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, successText);
    EXPECT_FALSE(exists(rootPath + "/setup/installed.pkg"));
    // createIndex is left out when ssjsdb is already installed, not when it is unselected. With no
    // package list it therefore runs for both -a and -s, though nothing gets registered.
    EXPECT_EQ(root.calls().size(), 2u);
}

TEST_F(InstallerProgram, OtherInstalledFlagsAreKept)
{
    SampleServerRoot root(rootPath);
    // Flags one, two, four and eight are set beforehand. The run may change just the fifth from 0
    // to 1, and the expected list is otherwise the same text.
    writeFile(rootPath + "/setup/installed.pkg", "1:1:0:1:0:0:0:1:");
    writeFile(scriptPath, script(rootPath));
    EXPECT_EQ(install({"-f", scriptPath}).exitStatus, 0);
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "1:1:0:1:1:0:0:1:");
}

TEST_F(InstallerProgram, AServerRootThatAShellWouldInterpretReachesCreateIndexAsOneWord)
{
    // A command line passed through a shell would be split at the blanks and the semicolon, and
    // both touch commands would run. The two kinds of quote catch attempts to protect the path by
    // quoting it.
    std::string odd = dir / "my root;$(touch pwned) `touch pwned2` 'q\"";
    SampleServerRoot root(odd);
    writeFile(scriptPath, script(odd));
    // The run starts in dir so that files made by a stray touch would land where the last two
    // checks look for them.
    ProgramResult result = install({"-f", scriptPath}, dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, successText);
    EXPECT_EQ(root.calls(), (std::vector<std::string>{"2[-a][" + odd + "]", "2[-s][" + odd + "]"}));
    EXPECT_EQ(readFile(odd + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
    EXPECT_FALSE(exists(dir / "pwned"));
    EXPECT_FALSE(exists(dir / "pwned2"));
}

TEST_F(InstallerProgram, ARelativeRootBeginningWithADashIsNotTakenForOptions)
{
    SampleServerRoot root(dir / "-e");
    writeFile(scriptPath, script("-e"));
    // The script gives the root as plain -e, which is resolved against the working directory, so
    // the run has to start in dir.
    ProgramResult result = install({"-f", scriptPath}, dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    // The root arrives as ./-e. It names the same folder, but the word no longer begins with a
    // dash and cannot be read as an option.
    EXPECT_EQ(root.calls(), (std::vector<std::string>{"2[-a][./-e]", "2[-s][./-e]"}));
    EXPECT_EQ(readFile(dir / "-e/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
}

TEST_F(InstallerProgram, OnlyTheLastScriptCounts)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    std::string invalid = dir / "invalid.inf";
    // This script has a server root but no [Brevenor] line, which is enough to make it invalid.
    writeFile(invalid, "ServerRoot = " + rootPath + "\n");

    // This run has to come before the one that succeeds. In the other order the package list would
    // already exist, and the check that nothing was registered would fail.
    ProgramResult validThenInvalid = install({"-f", scriptPath, "-f", invalid});
    EXPECT_EQ(validThenInvalid.exitStatus, 1);
    EXPECT_EQ(validThenInvalid.standardError, "ERROR: Installation script [" + invalid + "] not found or invalid.\n");
    EXPECT_FALSE(exists(rootPath + "/setup/installed.pkg"));

    ProgramResult invalidThenValid = install({"-f", invalid, "-f", scriptPath});
    EXPECT_EQ(invalidThenValid.exitStatus, 0);
    EXPECT_EQ(invalidThenValid.standardError, successText);
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
}

TEST_F(InstallerProgram, AMalformedPackageListIsReadAsFarAsItIsWellFormed)
{
    SampleServerRoot root(rootPath);
    // Reading stops at the x in the third place. The first two flags are kept and the other six
    // count as 0, even those given as 1. Registration then sets the fifth, so the result is
    // 1:1:0:0:1:0:0:0:.
    writeFile(rootPath + "/setup/installed.pkg", "1:1:x:1:1:1:1:1:");
    writeFile(scriptPath, script(rootPath));
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, successText);
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "1:1:0:0:1:0:0:0:");
    // The fifth flag was 1 but lies behind the malformed one, so the component does not count as
    // installed and createIndex runs.
    EXPECT_EQ(root.calls().size(), 2u);
}

TEST_F(InstallerProgram, TheLastLogOptionCountsAndUnknownOptionsPrintNothing)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    std::string first = dir / "first.log";
    std::string second = dir / "second.log";
    // The final -l has no file name after it and leaves the earlier choice in force, so second.log
    // is used. The unknown -x and the -r add nothing to standard error.
    ProgramResult result = install({"-x", "-l", first, "-r", "-f", scriptPath, "-l", second, "-l"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, successText);
    EXPECT_FALSE(exists(first));
    EXPECT_EQ(readFile(second), std::string("\n") + startLine + infoLine);
    EXPECT_FALSE(exists(rootPath + "/setup/install.log"));
}

TEST_F(InstallerProgram, ALogInAMissingFolderIsSkipped)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    // The folder is not created for the log, and the run does not fall back to the log in the
    // setup folder either. It goes on without one.
    ProgramResult result = install({"-f", scriptPath, "-l", dir / "missing/install.log"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, successText);
    EXPECT_FALSE(exists(dir / "missing"));
    EXPECT_FALSE(exists(rootPath + "/setup/install.log"));
}

TEST_F(InstallerProgram, AMissingPerlPrintsNothingAndTheRunSucceeds)
{
    // The second argument keeps the setup folder and the third leaves out Perl. Registration then
    // still takes place, while createIndex has nothing to run it and no call is recorded.
    SampleServerRoot root(rootPath, true, false);
    writeFile(scriptPath, script(rootPath));
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, successText);
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
    EXPECT_TRUE(root.calls().empty());
}

TEST_F(InstallerProgram, AFailingCreateIndexIsNotLookedAt)
{
    SampleServerRoot root(rootPath);
    root.failCreateIndex(3);
    writeFile(scriptPath, script(rootPath));
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_EQ(result.exitStatus, 0);
    // The failure of the -a call does not keep the -s call from being made, and neither changes
    // the exit status.
    EXPECT_EQ(root.calls().size(), 2u);
}

TEST_F(InstallerProgram, CrLfLinesAndAMissingFinalLineEndReadAsUsual)
{
    SampleServerRoot root(rootPath);
    // A carriage return left on the first value would become part of the root path, and the run
    // would look for a folder that does not exist. The last line checks that Components is read
    // even when the file ends right after it.
    writeFile(scriptPath, "ServerRoot = " + rootPath + "\r\nFullMachineName = acme\r\n[Brevenor]\r\nComponents = ssjsdb");
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
}

TEST_F(InstallerProgram, ASectionLineWithoutLineEndAtTheEndOfTheScriptIsFound)
{
    SampleServerRoot root(rootPath);
    // The section is present but empty, which makes the script valid with no component selected.
    // Nothing is registered, yet createIndex runs as it does for other components.
    writeFile(scriptPath, "ServerRoot = " + rootPath + "\nFullMachineName = acme\n[Brevenor]");
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, successText);
    EXPECT_FALSE(exists(rootPath + "/setup/installed.pkg"));
    EXPECT_EQ(root.calls().size(), 2u);
}

TEST_F(InstallerProgram, ALinkPlantedAsTheLogIsNotFollowed)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    writeFile(dir / "outside", "root only\n", 0600);
    // The link takes the place of the default log. If the installer opened it in the usual way,
    // the log lines would be added to the file outside the root.
    ASSERT_EQ(symlink((dir / "outside").c_str(), (rootPath + "/setup/install.log").c_str()), 0);
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, successText);
    EXPECT_EQ(readFile(dir / "outside"), "root only\n");
    struct stat info;
    // lstat looks at the link itself, whereas stat would describe its target and could not show
    // whether the link is still there.
    ASSERT_EQ(lstat((rootPath + "/setup/install.log").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "0:0:0:0:1:0:0:0:");
}

TEST_F(InstallerProgram, APipeAsTheLogDoesNotStopTheRun)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    // Opening a pipe for writing normally waits until somebody reads from it, and nobody does
    // here. A blocked installer would show up as timedOut.
    ASSERT_EQ(mkfifo((rootPath + "/setup/install.log").c_str(), 0644), 0);
    ProgramResult result = install({"-f", scriptPath});
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardError, successText);
    EXPECT_EQ(root.calls().size(), 2u);
}

// A device or a pipe in the package list's place is neither written nor waited on.
TEST_F(InstallerProgram, APackageListThatIsNotARegularFileCannotRegisterAtOnce)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    std::string list = rootPath + "/setup/installed.pkg";
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    // The three rounds put a link to a device, a link to a pipe and, for the empty string, a pipe
    // itself in the place of the package list.
    for (const std::string& target : {std::string("/dev/null"), dir / "pipe", std::string()}) {
        // Clears away the entry of the round before, since symlink and mkfifo fail when the name
        // is taken. In the first round there is nothing to remove and the result is ignored.
        unlink(list.c_str());
        ASSERT_EQ(target.empty() ? mkfifo(list.c_str(), 0644) : symlink(target.c_str(), list.c_str()), 0);
        struct stat before;
        ASSERT_EQ(lstat(list.c_str(), &before), 0);
        ProgramResult result = install({"-f", scriptPath, "-l", dir / "given.log"});
        EXPECT_FALSE(result.timedOut) << target;
        EXPECT_EQ(result.exitStatus, 1) << target;
        EXPECT_EQ(result.standardError, "ERROR: Cannot register package\n") << target;
        struct stat after;
        ASSERT_EQ(lstat(list.c_str(), &after), 0);
        // The same inode number means the entry was left alone. Writing a new file and renaming it
        // over the list would change the number.
        EXPECT_EQ(after.st_ino, before.st_ino) << target;
    }
    std::string oneRun = std::string("\n") + startLine + "[Brevenor] Fatal Cannot register package.\n";
    // One log serves all three rounds, so it must hold the same failure text three times.
    EXPECT_EQ(readFile(dir / "given.log"), oneRun + oneRun + oneRun);
    // Registration comes before createIndex, and its failure ends the run, so none of the three
    // rounds makes a call.
    EXPECT_TRUE(root.calls().empty());
}

TEST_F(InstallerProgram, CreateIndexInheritsNoDescriptorOfTheInstaller)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    EXPECT_EQ(install({"-f", scriptPath}).exitStatus, 0);
    // There is one entry for each of the two createIndex calls, and both must be empty. A log or
    // package list still open across the start of the child would be listed here.
    EXPECT_EQ(root.descriptors(), (std::vector<std::string>{"", ""}));
}

// Run as nobody on a root it owns, whose setup folder or package list it may not write. Nobody
// may not be able to reach the build tree (a checkout in a folder of mode 0700), so the program
// is copied into the fixture folder, which lies where every user can reach it.
class InstallerWithoutPrivileges : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no test goes on with an empty
    // program path.
    void SetUp() override
    {
        if (!runningAsRoot()) {
            GTEST_SKIP() << "needs root to drop privileges";
        }
        program = copyProgram(INSTALLER_PROGRAM, dir.path());
    }

    // Status and standard error are joined into the one string the callback returns, so a failed
    // registration reads 1|ERROR: Cannot register package. The paths are copied into locals so
    // that the lambda captures plain strings and not the fixture.
    std::string runAsNobody()
    {
        std::string installer = program;
        std::string path = scriptPath;
        return runWithoutPrivileges([installer, path] {
            ProgramResult result = runInstaller(installer, {"-f", path});
            return std::to_string(result.exitStatus) + "|" + result.standardError;
        });
    }

    TempDir dir{TempDir::Reach::Everyone};
    std::string rootPath = dir / "root";
    std::string scriptPath = dir / "install.inf";
    std::string program;
};

TEST_F(InstallerWithoutPrivileges, AnUnwritableSetupFolderCannotRegister)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    // Mode 0555 lets nobody list and enter the folder but not create files in it. The package list
    // and the default log are both affected, and only the package list is reported.
    chmod((rootPath + "/setup").c_str(), 0555);
    chmod((rootPath + "/bin/https/bin").c_str(), 0777);
    EXPECT_EQ(runAsNobody(), "1|ERROR: Cannot register package\n");
    EXPECT_FALSE(exists(rootPath + "/setup/installed.pkg"));
    EXPECT_FALSE(exists(rootPath + "/setup/install.log"));
    EXPECT_TRUE(root.calls().empty());
}

TEST_F(InstallerWithoutPrivileges, AReadOnlyPackageListIsNotReplaced)
{
    SampleServerRoot root(rootPath);
    writeFile(scriptPath, script(rootPath));
    writeFile(rootPath + "/setup/installed.pkg", "1:0:0:0:0:0:0:0:", 0444);
    // With the folder open to everyone, the system would allow a new file to be renamed over the
    // list. The test therefore shows that the mode of the list itself, 0444, is respected.
    chmod((rootPath + "/setup").c_str(), 0777);
    EXPECT_EQ(runAsNobody(), "1|ERROR: Cannot register package\n");
    EXPECT_EQ(readFile(rootPath + "/setup/installed.pkg"), "1:0:0:0:0:0:0:0:");
    // The log could be created because the folder is writable. No other name may appear, such as a
    // temporary file from a replacement given up halfway.
    EXPECT_EQ(entries(rootPath + "/setup"), (std::vector<std::string>{"install.log", "installed.pkg"}));
    EXPECT_EQ(readFile(rootPath + "/setup/install.log"),
              std::string("\n") + startLine + "[Brevenor] Fatal Cannot register package.\n");
}

// The failure table: each case gives exactly its text on standard error, its log and status.
struct FailureCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // characters GoogleTest accepts there.
    const char* name;
    // Script text with @ROOT@ for the server root; null: no script file.
    const char* scriptText;
    // When false, the sample root is built without its setup folder, so there is no place for the
    // package list.
    bool withSetup;
    // Just tells the test where to look for the log. The arguments of the case must name the same
    // file with -l @LOG@.
    bool withLogOption;
    std::vector<std::string> arguments;  // @SCRIPT@, @LOG@ and @ROOT@ are replaced
    const char* standardError;           // @SCRIPT@ and @ROOT@ replaced
    const char* log;                     // expected log contents; null: no log file
};

// GoogleTest finds this function by the type of its argument and prints the case name with a
// failure. Without it the struct would be shown as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    // The search goes on behind the inserted value, so a key that occurs inside the value is not
    // replaced again. With the value /r, a@ROOT@b becomes a/rb and the next search starts at index
    // 3. The key must not be empty, or the loop would not end.
    for (std::string::size_type at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

class InstallerFailures : public InstallerProgram, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InstallerFailures, GiveTheirTextLogAndStatus)
{
    const FailureCase& c = GetParam();
    SampleServerRoot root(rootPath, c.withSetup);
    std::string logPath = c.withLogOption ? dir / "given.log" : rootPath + "/setup/install.log";
    // Null and empty text differ: null leaves the script missing, as in MissingScript, while an
    // empty text writes a file of no bytes, as in EmptyScript.
    if (c.scriptText != nullptr) {
        writeFile(scriptPath, replaced(c.scriptText, "@ROOT@", rootPath));
    }
    std::vector<std::string> arguments;
    for (const std::string& word : c.arguments) {
        arguments.push_back(replaced(replaced(replaced(word, "@SCRIPT@", scriptPath), "@LOG@", logPath), "@ROOT@", rootPath));
    }

    ProgramResult result = install(arguments);
    EXPECT_EQ(result.exitStatus, 1);
    // @LOG@ is not filled in here, so an expected text cannot name the log.
    EXPECT_EQ(result.standardError, replaced(replaced(c.standardError, "@SCRIPT@", scriptPath), "@ROOT@", rootPath));
    EXPECT_EQ(result.standardOutput, "");
    if (c.log == nullptr) {
        EXPECT_FALSE(exists(logPath));
        // When the case names its own log, this checks in addition that the default one was not
        // made instead.
        EXPECT_FALSE(exists(rootPath + "/setup/install.log"));
    } else {
        EXPECT_EQ(readFile(logPath), replaced(c.log, "@SCRIPT@", scriptPath));
    }
    // Holds for the whole table: a run that fails leaves no registration behind and has not
    // started createIndex.
    EXPECT_FALSE(exists(rootPath + "/setup/installed.pkg"));
    EXPECT_TRUE(root.calls().empty());
}

// A valid script, for cases where the fault lies in the arguments or in the missing setup folder.
const char* const fullScript = "ServerRoot = @ROOT@\nFullMachineName = acme.example.com\n[Brevenor]\nComponents = ssjsdb\n";

// The rows show how far a run gets. Missing or invalid scripts and a missing server root end it
// before there is a log, so their log is null. From the machine name check on, the log has its
// start line and one Fatal line. Texts are compared byte for byte, final periods and line ends
// included.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallerFailures,
    ::testing::Values(
        FailureCase{"NoArguments", fullScript, true, false, {}, "ERROR: No installation script specified.\n", nullptr},
        FailureCase{"OnlyR", fullScript, true, false, {"-r"}, "ERROR: No installation script specified.\n", nullptr},
        FailureCase{"OnlyRAndLog", fullScript, true, true, {"-r", "-l", "@LOG@"},
                    "ERROR: No installation script specified.\n", nullptr},
        FailureCase{"MissingScript", nullptr, true, false, {"-f", "@SCRIPT@"},
                    "ERROR: Installation script [@SCRIPT@] not found or invalid.\n", nullptr},
        FailureCase{"EmptyScript", "", true, false, {"-f", "@SCRIPT@"},
                    "ERROR: Installation script [@SCRIPT@] not found or invalid.\n", nullptr},
        FailureCase{"OnlyComments", "# nothing\n\n", true, false, {"-f", "@SCRIPT@"},
                    "ERROR: Installation script [@SCRIPT@] not found or invalid.\n", nullptr},
        FailureCase{"BinaryJunk", "\x7f" "ELF\x01\x02\x03\n\xff\xfe [Bre venor\n= = =\n", true, false,
                    {"-f", "@SCRIPT@"}, "ERROR: Installation script [@SCRIPT@] not found or invalid.\n", nullptr},
        FailureCase{"ScriptIsAFolder", nullptr, true, false, {"-f", "@ROOT@"},
                    "ERROR: Installation script [@ROOT@] not found or invalid.\n", nullptr},
        FailureCase{"NoBrevenorSection", "ServerRoot = @ROOT@\nFullMachineName = acme\n[Other]\nComponents = ssjsdb\n",
                    true, false, {"-f", "@SCRIPT@"},
                    "ERROR: Installation script [@SCRIPT@] not found or invalid.\n", nullptr},
        FailureCase{"NoServerRoot", "FullMachineName = acme\n[Brevenor]\nComponents = ssjsdb\n", true, false,
                    {"-f", "@SCRIPT@"}, "ERROR: Server root not specified in installation script [@SCRIPT@].\n",
                    nullptr},
        FailureCase{"ServerRootOnlyInsideTheSection", "[Brevenor]\nServerRoot = @ROOT@\nFullMachineName = acme\n", true,
                    false, {"-f", "@SCRIPT@"},
                    "ERROR: Server root not specified in installation script [@SCRIPT@].\n", nullptr},
        FailureCase{"EmptyServerRoot", "ServerRoot =\nFullMachineName = acme\n[Brevenor]\nComponents = ssjsdb\n", true,
                    false, {"-f", "@SCRIPT@"},
                    "ERROR: Server root not specified in installation script [@SCRIPT@].\n", nullptr},
        FailureCase{"NoMachineName", "ServerRoot = @ROOT@\n[Brevenor]\nComponents = ssjsdb\n", true, false,
                    {"-f", "@SCRIPT@"}, "ERROR: Machine name not specified in installation script [@SCRIPT@].",
                    "\n[Brevenor] Start Installing VBS SSJS Database Support...\n"
                    "[Brevenor] Fatal Machine name not specified in installation script [@SCRIPT@].\n"},
        FailureCase{"EmptyMachineName", "ServerRoot = @ROOT@\nFullMachineName =\n[Brevenor]\nComponents = ssjsdb\n",
                    true, false, {"-f", "@SCRIPT@"},
                    "ERROR: Machine name not specified in installation script [@SCRIPT@].",
                    "\n[Brevenor] Start Installing VBS SSJS Database Support...\n"
                    "[Brevenor] Fatal Machine name not specified in installation script [@SCRIPT@].\n"},
        FailureCase{"ShellCharacterInServerId",
                    "ServerRoot = @ROOT@\nFullMachineName = ac$me.example.com\n[Brevenor]\nComponents = ssjsdb\n", true,
                    false, {"-f", "@SCRIPT@"},
                    "ERROR: You used a shell-specific character in your server id (the character was $).\n",
                    "\n[Brevenor] Start Installing VBS SSJS Database Support...\n"
                    "[Brevenor] Fatal You used a shell-specific character in your server id (the character was $)..\n"},
        FailureCase{"BlankInServerId",
                    "ServerRoot = @ROOT@\nFullMachineName = a cme.example.com\n[Brevenor]\nComponents = ssjsdb\n", true,
                    false, {"-f", "@SCRIPT@"},
                    "ERROR: You used a shell-specific character in your server id (the character was  ).\n",
                    "\n[Brevenor] Start Installing VBS SSJS Database Support...\n"
                    "[Brevenor] Fatal You used a shell-specific character in your server id (the character was  )..\n"},
        FailureCase{"NoSetupFolder", fullScript, false, true, {"-f", "@SCRIPT@", "-l", "@LOG@"},
                    "ERROR: Cannot register package\n",
                    "\n[Brevenor] Start Installing VBS SSJS Database Support...\n"
                    "[Brevenor] Fatal Cannot register package.\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
