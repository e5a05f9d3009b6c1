// Programs the installer starts inherit none of its descriptors: every file, list, lock and
// socket it opens is closed on exec.
#include "InstUtil.h"
#include "InstallLog.h"
#include "ProgramRunner.h"
#include "ReplacementFile.h"
#include "TestSupport.h"
#include "httpconf.h"
#include "server_config.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace installtest;

namespace {

// The descriptor numbers in a listing's lines ("<number>=<target>" words), one set a run.
std::vector<std::set<int>> listedDescriptors(const std::string& path)
{
    std::vector<std::set<int>> runs;
    std::istringstream lines(readFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::set<int> numbers;
        std::istringstream words(line);
        std::string word;
        // A word such as "5=/tmp/x" is cut at its '=' to "5" and stored as 5. A word with no '='
        // goes to stoi whole, which throws when it does not start with a number. An empty line
        // still adds an empty set, so the runs stay countable.
        while (words >> word) {
            numbers.insert(std::stoi(word.substr(0, word.find('='))));
        }
        runs.push_back(numbers);
    }
    return runs;
}

class ChildDescriptors : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeDescriptorLister(lister);
        // What this test process got from its own parent reaches every child; only more counts.
        before = inheritableDescriptors();
        expected = before;
        // The expected listings leave out 0, 1 and 2, whereas `before` keeps them, because it is
        // compared with this process's own set and not with a child's listing.
        expected.erase(0);
        expected.erase(1);
        expected.erase(2);
    }

    TempDir dir;
    std::string lister = dir / "list-descriptors.pl";
    std::string listed = dir / "listed.txt";
    std::set<int> before;
    std::set<int> expected;
};

TEST_F(ChildDescriptors, AProgramStartedWhileAReplacementIsBeingWrittenDoesNotGetIt)
{
    installer::ReplacementFile file(dir / "target.conf", 0644);
    ASSERT_TRUE(file.isOpen());
    // The replacement stays open and unfinished while both programs below run, so a descriptor
    // that was not closed on exec would show up in their listings.
    ASSERT_TRUE(file.write("half"));
    installer::runProgram({SYSTEM_PERL, lister, listed});
    // This launcher takes one command line instead of a word list, so the paths are put in single
    // quotes to stay one word each.
    InstUtil::execProgram((std::string(SYSTEM_PERL) + " '" + lister + "' '" + listed + "'").c_str(), nullptr);
    EXPECT_EQ(listedDescriptors(listed), (std::vector<std::set<int>>{expected, expected}));
}

TEST_F(ChildDescriptors, TheInstallersFilesAreNotLeftOpen)
{
    SampleServerRoot root(dir / "root");
    {
        // The log lives to the end of this block, so its descriptor is among those checked at the
        // end of the block.
        InstallLog log((dir / "root/setup/install.log").c_str());
        log.logMessage("Info", "c", "line");
        server_config_s record{};
        set_defaults(root.path().c_str(), "acme.example.com", &record);
        record.selected[COMPONENT_SSJSDB] = 1;
        EXPECT_EQ(installDummy(&record, COMPONENT_SSJSDB), nullptr);
        makeDirectories(root.path() + "/setup/Brevenor");
        writeFile(root.path() + "/setup/Brevenor/Brevenor.inf", "UseLdap=FALSE\n");
        force_useLdap(root.path().c_str());
        // The results of this call and the next do not matter here; they run only to show that
        // they leave no inheritable descriptor behind.
        InstUtil::portAvailable(0);
        InstUtil::guessDomain();
        EXPECT_EQ(inheritableDescriptors(), before);
    }
    EXPECT_EQ(listedDescriptors(root.path() + "/bin/https/bin/descriptors.txt"),
              (std::vector<std::set<int>>{expected, expected}));
}

}  // namespace
