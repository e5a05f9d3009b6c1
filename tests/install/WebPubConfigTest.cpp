// The web-publishing files of an instance and the search tree of the server root.
#include "ComponentRootFixture.h"
#include "JavaConfig.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

class WebPubConfig : public ::testing::Test {
protected:
    // The member root is fully built before this body runs, so each test starts with an instance
    // "www" whose object configuration names the docs folder.
    WebPubConfig() { root.addInstance("www", objConfNaming(root / "docs")); }
    std::string instanceFile(const std::string& name) const { return root.instance("www") + "/" + name; }

    // The name is full of printf conversions: a path used as a format string anywhere would come
    // out changed and no longer match the expected texts.
    ComponentRoot root{"srv%s%d%%"};
};

TEST_F(WebPubConfig, WritesWebpubConfItsFilterAndTheSearchTree)
{
    // "(null)" is the text these tests expect for a call that succeeded.
    ASSERT_EQ(message(createWebPubConfig(&root.record)), "(null)");
    EXPECT_EQ(readFile(instanceFile("config/webpub.conf")), golden("webpub.conf", root.root()));
    EXPECT_EQ(readFile(instanceFile("conf_bk/webpub.conf")), golden("webpub.conf", root.root()));
    EXPECT_EQ(modeOf(instanceFile("conf_bk/webpub.conf")), lessUmask(0644));
    EXPECT_EQ(readFile(instanceFile("config/webpub.conf.clfilter")), golden("webpub.conf.clfilter", root.root()));
    // The entry gives the file's name, its backup and its original, both relative to the server
    // root.
    EXPECT_EQ(root.backups("www"), (std::vector<std::string>{
                                       "webpub.conf https-www/conf_bk/webpub.conf https-www/config/webpub.conf"}));
    EXPECT_EQ(readFile(root / "plugins/search/admin/language.conf"), golden("language.conf", root.root()));
    EXPECT_EQ(readFile(instanceFile("search/admin/dblist.ini")), golden("dblist.ini", root.root()));

    const passwd* user = getpwnam(serverUserName().c_str());
    // An assertion and not an expectation, because the loop below dereferences the entry.
    ASSERT_NE(user, nullptr);
    for (const char* folder : {"plugins/content_mgr/archive", "plugins/content_mgr/tmp", "plugins/content_mgr/logs",
                               "plugins/search/admin", "https-www/search/collections", "https-www/search/admin"}) {
        struct stat info;
        ASSERT_EQ(lstat((root / folder).c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        // The mask 07777 keeps the set-id and sticky bits, so a folder with one of them set fails
        // as well.
        EXPECT_EQ(info.st_mode & 07777, 0755u) << folder;
        // chownwebpub gives all but the shared search administration folder to the server user.
        if (std::string(folder) != "plugins/search/admin") {
            EXPECT_EQ(info.st_uid, user->pw_uid) << folder;
        }
    }
}

TEST_F(WebPubConfig, TheDocumentRootAndEveryValueAreWrittenAsGiven)
{
    // If this value were used as a printf format, %s and %n would be taken as conversions. The
    // values must arrive unchanged, and so must the percent signs of the date format checked last.
    root.record.docRoot = "/srv/docs 100%s%n";
    root.record.machineName = "web%d.example.com";
    root.record.portText = "8080";
    ASSERT_EQ(message(createWebPubConfig(&root.record)), "(null)");
    std::string text = readFile(instanceFile("config/webpub.conf"));
    EXPECT_NE(text.find("\nVT-doc-root = /srv/docs 100%s%n\n"), std::string::npos);
    EXPECT_NE(text.find("\nVT-rdm-referer = http://web%d.example.com:8080\n"), std::string::npos);
    EXPECT_NE(text.find("\nVT-date-time = %b-%d-%Y %H:%M\n"), std::string::npos);
}

TEST_F(WebPubConfig, AnExistingLanguageConfOrDblistIsKeptByteForByte)
{
    makeDirectories(root / "plugins/search/admin");
    makeDirectories(instanceFile("search/admin"));
    // The text has no final line end, so even a rewrite that only added one would be noticed.
    writeFile(root / "plugins/search/admin/language.conf", "[de]\nname = Deutsch");
    // A link, even one leading nowhere, counts as a file that is there: it is neither followed
    // nor replaced.
    ASSERT_EQ(symlink((root / "nowhere").c_str(), instanceFile("search/admin/dblist.ini").c_str()), 0);
    ASSERT_EQ(message(createWebPubConfig(&root.record)), "(null)");
    EXPECT_EQ(readFile(root / "plugins/search/admin/language.conf"), "[de]\nname = Deutsch");
    // Opening the dangling link for writing would have created its target.
    EXPECT_FALSE(exists(root / "nowhere"));
    // readlink adds no terminating zero; the cleared array and the byte held back supply it.
    char target[512] = {};
    ASSERT_GT(readlink(instanceFile("search/admin/dblist.ini").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), root / "nowhere");
}

// Each step plants one obstacle, checks the message and removes the obstacle again, because a
// leftover one could stop the next call before it reaches the step being tested. The removals are
// asserted for the same reason.
TEST_F(WebPubConfig, FailureTexts)
{
    std::string list = instanceFile("conf_bk/backups.conf");
    ASSERT_EQ(unlink(list.c_str()), 0);
    EXPECT_EQ(message(createWebPubConfig(&root.record)), "Cannot create backup tree.");
    // The list is put back empty, which the check of its content further down relies on.
    writeFile(list, "");

    // A folder in the file's place makes the write fail even for root, whom file permissions would
    // not stop.
    makeDirectories(instanceFile("config/webpub.conf.clfilter"));
    EXPECT_EQ(message(createWebPubConfig(&root.record)),
              "Cannot write to " + instanceFile("config/webpub.conf.clfilter") + " (Is a directory)");
    ASSERT_EQ(rmdir(instanceFile("config/webpub.conf.clfilter").c_str()), 0);

    makeDirectories(instanceFile("config/webpub.conf"));
    EXPECT_EQ(message(createWebPubConfig(&root.record)),
              "Cannot write to " + instanceFile("config/webpub.conf") + " (Is a directory).");
    ASSERT_EQ(rmdir(instanceFile("config/webpub.conf").c_str()), 0);

    makeDirectories(instanceFile("conf_bk/webpub.conf.1"));
    EXPECT_EQ(message(createWebPubConfig(&root.record)), "Could not add webpub.conf to backups");
    ASSERT_EQ(rmdir(instanceFile("conf_bk/webpub.conf.1").c_str()), 0);

    // A plain file where a parent folder is needed makes mkdir fail with "Not a directory"; the
    // message names the folder being made, not the file in the way.
    writeFile(root / "plugins", "not a folder");
    EXPECT_EQ(message(createWebPubConfig(&root.record)),
              "mkdir " + (root / "plugins/content_mgr") + " failed (Not a directory)");
    ASSERT_EQ(unlink((root / "plugins").c_str()), 0);
    EXPECT_EQ(readFile(list), "") << "the registration of webpub.conf is not saved";

    // With plugins out of the way, the call now gets as far as the instance's own search folders.
    writeFile(instanceFile("search"), "not a folder");
    EXPECT_EQ(message(createWebPubConfig(&root.record)),
              "mkdir " + instanceFile("search/collections") + " failed (Not a directory)");
}

// Run by a user who may not write the search administration folder.
TEST(WebPubConfigWrites, ALanguageConfThatCannotBeWrittenIsReported)
{
    if (!runningAsRoot()) {
        GTEST_SKIP() << "needs root to hand the root to another user";
    }
    // The root must lie where nobody can reach it, or the call would fail on the path and not on
    // the folder under test.
    ComponentRoot root("root", TempDir::Reach::Everyone);
    root.addInstance("www", objConfNaming(root / "docs"));
    makeDirectories(root / "plugins/search/admin");
    // Ownership of the whole tree goes to nobody, so that the one folder closed below is what
    // refuses the write.
    giveTreeTo(root.root(), nobodyUid(), nobodyGid());
    // Mode 0555 denies writing even to the owner, but not to root, hence the run without
    // privileges.
    ASSERT_EQ(chmod((root / "plugins/search/admin").c_str(), 0555), 0);
    std::string outcome = runWithoutPrivileges([&root] { return message(createWebPubConfig(&root.record)); });
    EXPECT_EQ(outcome, "Cannot write to " + (root / "plugins/search/admin/language.conf") + " (Permission denied).");
}

}  // namespace
