// The backup tree of an instance's configuration files: backups.conf read and written, copies
// made, expired, restored and committed.
#include "ADM_bkTree.h"
#include "TestSupport.h"
#include "server_config.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installtest;

namespace {

// Closes a tree when its owner goes out of scope. Closing goes through instADM_bk_done, which also
// writes a changed list back, so its result is lost here. Tests that care about that result call
// release() first and pass the pointer on themselves, which also keeps the tree from being closed
// twice.
struct TreeCloser {
    void operator()(ADM_bkTree* tree) const { instADM_bk_done(tree); }
};
using Tree = std::unique_ptr<ADM_bkTree, TreeCloser>;

// One file entry as the list holds it: name, path, version, modification time and extra path,
// parted by colons. Without an extra path the last colon still stands, as in "a:p:1:5:".
std::string fileLine(const ADM_bkFile& file)
{
    return file.name + ":" + file.path + ":" + std::to_string(file.version) + ":" + std::to_string(file.modified)
        + ":" + file.extraPath + "\n";
}

// A server root with the instance acme: its generated files in conf_bk, where the list lies
// too, and their live places in config.
class Backups : public testing::Test {
protected:
    // Gives both files known, different modification times, so that the list's text can be
    // compared to the byte.
    void SetUp() override
    {
        root = dir.path() + "/root";
        conf = root + "/https-acme/conf_bk";
        live = root + "/https-acme/config";
        makeDirectories(conf);
        makeDirectories(live);
        writeFile(conf + "/tavrin.conf", "ServerName acme\n");
        writeFile(conf + "/obj.conf", "<Object name=default>\n");
        setModified(conf + "/tavrin.conf", 1000000001);
        setModified(conf + "/obj.conf", 1000000002);
        // The list must exist before a tree can be opened: a missing one fails with ENOENT, an
        // empty one opens as a tree without files.
        writeFile(list(), "");
        // FullCycle opens its tree from this record alone and expects it to lead to the same
        // conf_bk folder.
        set_defaults(root.c_str(), "acme.example.com", &record);
    }

    std::string list() const { return conf + "/backups.conf"; }

    // Sets access and modification time to the same whole second, the precision the list keeps.
    // The ASSERT leaves only this helper when it fails, not the test that called it.
    static void setModified(const std::string& path, long seconds)
    {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // Opens the fixture's list, for writing unless told otherwise. A refused list gives an empty
    // pointer, for which no closer runs, and the reason stays in errno.
    Tree open(int readOnly = 0) const
    {
        return Tree(instADM_bk_initTree(root.c_str(), list().c_str(), readOnly));
    }

    // Puts both generated files under backup as the instance installer does.
    void addBoth(ADM_bkTree* tree) const
    {
        ASSERT_EQ(instADM_bk_addFile(tree, "tavrin.conf", "https-acme/conf_bk/tavrin.conf",
                                     "https-acme/config/tavrin.conf", nullptr),
                  0);
        ASSERT_EQ(instADM_bk_addFile(tree, "obj.conf", "https-acme/conf_bk/obj.conf", "https-acme/config/obj.conf",
                                     nullptr),
                  0);
    }

    // The list's text as the tree would be written: header, settings, files, tags, end marker.
    static std::string expectedText(const ADM_bkTree& tree)
    {
        std::string text = "backups.conf:Version 4.0\n";
        // A setting of 0 means no limit and has no line in the list.
        if (tree.diskQuota != 0) {
            text += "DiskQuota=" + std::to_string(tree.diskQuota) + "\n";
        }
        if (tree.maxTags != 0) {
            text += "MaxTags=" + std::to_string(tree.maxTags) + "\n";
        }
        text += "\n";
        for (const ADM_bkFile& file : tree.files) {
            text += fileLine(file);
        }
        text += "\n";
        // Each item ends with a colon and one more closes the items, so the comment follows the
        // first "::". A tag of time 100 naming a/1 with the comment first becomes
        // "100:a/1::first".
        for (const ADM_bkTag& tag : tree.tags) {
            text += std::to_string(tag.time) + ":";
            for (const ADM_bkTagItem& item : tag.items) {
                text += tree.files[static_cast<size_t>(item.file)].name + "/" + std::to_string(item.version) + ":";
            }
            text += ":" + tag.comment + "\n";
        }
        return text + "--EOF--\n";
    }

    // The trees are locals of the tests, so they are closed, and their lists written, while this
    // folder still exists.
    TempDir dir;
    std::string root;
    std::string conf;
    std::string live;
    server_config_s record{};
};

// Follows one list through its whole life. The steps build on each other: the versions and tags
// made in one part are the ones that the next part expires, restores and commits.
TEST_F(Backups, FullCycle)
{
    ADM_bkTree* tree = getBackupTree(&record);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->backupDir, conf);
    addBoth(tree);
    // The tag times are not known beforehand, so they are taken from the tree while it is still
    // open and put into the expected text below.
    long firstTag = tree->tags[0].time;
    long secondTag = tree->tags[1].time;
    ASSERT_EQ(instADM_bk_done(tree), 0);
    EXPECT_EQ(readFile(list()),
              "backups.conf:Version 4.0\n"
              "\n"
              "tavrin.conf:https-acme/conf_bk/tavrin.conf:1:1000000001:https-acme/config/tavrin.conf\n"
              "obj.conf:https-acme/conf_bk/obj.conf:1:1000000002:https-acme/config/obj.conf\n"
              "\n"
                  + std::to_string(firstTag) + ":tavrin.conf/1::\n" + std::to_string(secondTag)
                  + ":tavrin.conf/1:obj.conf/1::\n"
                    "--EOF--\n");
    EXPECT_EQ(readFile(conf + "/tavrin.conf.1"), "ServerName acme\n");
    EXPECT_EQ(readFile(conf + "/obj.conf.1"), "<Object name=default>\n");

    // Re-opened, backed up twice with the files changed in between.
    Tree again = open();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->files.size(), 2u);
    // The list holds paths relative to the server root; the full path is worked out anew when the
    // list is read.
    EXPECT_EQ(again->files[1].fullPath, root + "/https-acme/conf_bk/obj.conf");
    EXPECT_TRUE(again->files[1].hasExtraPath);
    ASSERT_EQ(again->tags.size(), 2u);
    EXPECT_EQ(again->tags[1].items.size(), 2u);
    writeFile(conf + "/tavrin.conf", "ServerName acme\nPort 81\n");
    setModified(conf + "/tavrin.conf", 1000000011);
    ASSERT_EQ(instADM_bk_doBackups(again.get(), "port 81"), 0);
    writeFile(conf + "/tavrin.conf", "ServerName acme\nPort 82\n");
    // A line end in a comment would split the tag's line, so it is stored as a space.
    ASSERT_EQ(instADM_bk_doBackups(again.get(), "port\n82"), 0);
    EXPECT_EQ(again->files[0].version, 3);
    // obj.conf did not change, yet it goes up to version 3 too: a backup copies every file, not
    // just the changed ones.
    EXPECT_EQ(again->files[1].version, 3);
    EXPECT_EQ(again->tags[2].comment, "port 81");
    EXPECT_EQ(again->tags[3].comment, "port 82");
    EXPECT_EQ(readFile(conf + "/tavrin.conf.2"), "ServerName acme\nPort 81\n");
    EXPECT_EQ(readFile(conf + "/tavrin.conf.3"), "ServerName acme\nPort 82\n");
    std::string written = expectedText(*again);
    // release() hands the tree over, so that the closer does not close it a second time and the
    // result can be checked.
    ASSERT_EQ(instADM_bk_done(again.release()), 0);
    EXPECT_EQ(readFile(list()), written);

    // Two tags at most: the two oldest go with the copies only they name.
    Tree third = open();
    ASSERT_NE(third, nullptr);
    // The four tags name the versions 1, 1, 2 and 3. Keeping two leaves 2 and 3, so both copies
    // numbered 1 go, while the working files and the list stay.
    instADM_bk_setMaxTags(third.get(), 2);
    instADM_bk_expire(third.get());
    ASSERT_EQ(third->tags.size(), 2u);
    EXPECT_EQ(entries(conf), (std::vector<std::string>{"backups.conf", "obj.conf", "obj.conf.2", "obj.conf.3",
                                                        "tavrin.conf", "tavrin.conf.2", "tavrin.conf.3"}));

    // One file restored to a version, then every file to the time of the oldest tag left.
    ASSERT_EQ(instADM_bk_restoreFile(third.get(), 0, 2), 0);
    EXPECT_EQ(readFile(conf + "/tavrin.conf"), "ServerName acme\nPort 81\n");
    // Changed again so that the restore to a time has something to undo; otherwise the file would
    // already hold the expected text.
    writeFile(conf + "/tavrin.conf", "edited\n");
    std::vector<std::string> restored;
    // Called for each file restored, with the caller's pointer passed through as data. This local
    // name hides the fixture's record for the rest of the test.
    auto record = [](void* data, ADM_bkTree* tree, int index, int version) {
        static_cast<std::vector<std::string>*>(data)->push_back(
            tree->files[static_cast<size_t>(index)].name + "/" + std::to_string(version));
    };
    EXPECT_EQ(instADM_bk_restoreToTime(third.get(), third->tags[0].time, nullptr, record, &restored), 0);
    EXPECT_EQ(restored, (std::vector<std::string>{"tavrin.conf/2", "obj.conf/2"}));
    EXPECT_EQ(readFile(conf + "/tavrin.conf"), "ServerName acme\nPort 81\n");

    // Committed to the live places, with the recorded times.
    ASSERT_EQ(instADM_commitBackups(third.get()), 0);
    EXPECT_EQ(readFile(live + "/tavrin.conf"), "ServerName acme\nPort 81\n");
    EXPECT_EQ(readFile(live + "/obj.conf"), "<Object name=default>\n");
    struct stat info;
    ASSERT_EQ(stat((live + "/tavrin.conf").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, with the set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Both times come from the tree's entry and not from the moment of the commit.
    EXPECT_EQ(info.st_mtime, third->files[0].modified);
    EXPECT_EQ(info.st_atime, third->files[0].modified);

    written = expectedText(*third);
    ASSERT_EQ(instADM_bk_done(third.release()), 0);
    EXPECT_EQ(readFile(list()), written);
    // The tag limit was written to the list as a setting. No DiskQuota line comes with it, as the
    // quota is still 0, and the empty line ends the settings.
    EXPECT_NE(written.find("MaxTags=2\n\n"), std::string::npos);
}

// The quota counts kilobytes of copies, rounded up to whole disk blocks. However small it is, the
// newest tag is kept, so there is always something to restore from.
TEST_F(Backups, QuotaExpiresDownToOneTagAndZeroMeansNoLimit)
{
    writeFile(conf + "/tavrin.conf", std::string(5000, 't'));
    Tree tree = open();
    addBoth(tree.get());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(instADM_bk_doBackups(tree.get(), nullptr), 0);
    }
    // Two tags from adding the files and three from the backups, the newest naming version 4 of
    // both files.
    EXPECT_EQ(tree->tags.size(), 5u);

    // One kilobyte is less than the 5000 bytes of a single tavrin.conf copy, so no tag fits the
    // quota and only the rule of the last tag holds.
    instADM_bk_setQuota(tree.get(), 1);
    instADM_bk_expire(tree.get());
    ASSERT_EQ(tree->tags.size(), 1u);
    EXPECT_EQ(entries(conf), (std::vector<std::string>{"backups.conf", "obj.conf", "obj.conf.4", "tavrin.conf",
                                                        "tavrin.conf.4"}));
    // A second run finds the one tag still above the quota and must leave it alone.
    instADM_bk_expire(tree.get());
    EXPECT_EQ(tree->tags.size(), 1u);

    instADM_bk_setQuota(tree.get(), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(instADM_bk_doBackups(tree.get(), nullptr), 0);
    }
    // The tag of version 4 and the three new ones for versions 5 to 7.
    EXPECT_EQ(tree->tags.size(), 4u);

    // A quota of exactly what the two newest tags' copies take, in whole blocks, keeps those two.
    struct stat info;
    ASSERT_EQ(stat((conf + "/tavrin.conf.7").c_str(), &info), 0);
    long long block = info.st_blksize;
    // With blocks of 4096 bytes, 5000 bytes take two blocks, 8192, and the short obj.conf takes
    // one, so a tag needs 12288. Two tags need 24576 bytes, which is a quota of 24. The block size
    // is read from a copy because it depends on the file system.
    long long perTag = (5000 + block - 1) / block * block + block;
    instADM_bk_setQuota(tree.get(), static_cast<long>((2 * perTag + 1023) / 1024));
    instADM_bk_expire(tree.get());
    ASSERT_EQ(tree->tags.size(), 2u);
    // Versions 6 and 7 are left, so the oldest tag now starts with version 6.
    EXPECT_EQ(tree->tags[0].items[0].version, 6);
    EXPECT_FALSE(exists(conf + "/tavrin.conf.5"));
    EXPECT_TRUE(exists(conf + "/tavrin.conf.6"));
}

// Without a given name, the last part of the path is taken, and a name already in use gets a
// number added. Names must stay distinct because they are both the key in the tags and the start
// of the copies' file names.
TEST_F(Backups, NamesOfFilesUnderBackup)
{
    makeDirectories(root + "/other");
    writeFile(root + "/other/tavrin.conf", "other\n");
    writeFile(root + "/odd:name", "odd\n");
    Tree tree = open();
    ASSERT_EQ(instADM_bk_addFile(tree.get(), nullptr, "https-acme/conf_bk/tavrin.conf", nullptr, nullptr), 0);
    ASSERT_EQ(instADM_bk_addFile(tree.get(), nullptr, "other/tavrin.conf", nullptr, "second"), 0);
    EXPECT_EQ(tree->files[1].name, "tavrin.conf.1");
    // The first .1 belongs to the name and the second is the version. The other file's first copy
    // is tavrin.conf.1, so the two do not collide.
    EXPECT_EQ(readFile(conf + "/tavrin.conf.1.1"), "other\n");
    EXPECT_EQ(tree->tags[1].comment, "second");

    // The same path again changes nothing.
    int changes = tree->changeCount;
    EXPECT_EQ(instADM_bk_addFile(tree.get(), nullptr, "other/tavrin.conf", nullptr, nullptr), 0);
    EXPECT_EQ(tree->files.size(), 2u);
    EXPECT_EQ(tree->changeCount, changes);

    // A ':' of a name becomes '_'; an absolute path stays as given.
    ASSERT_EQ(instADM_bk_addFile(tree.get(), "odd:name", (root + "/other/tavrin.conf").c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(tree->files[2].name, "odd_name");
    EXPECT_EQ(tree->files[2].fullPath, root + "/other/tavrin.conf");
    EXPECT_TRUE(exists(conf + "/odd_name.1"));
    EXPECT_EQ(instADM_bk_findFile(tree.get(), "odd_name"), 2);
    // Names are compared with regard to case.
    EXPECT_EQ(instADM_bk_findFile(tree.get(), "ODD_NAME"), -1);

    // A file that cannot be copied is not entered either, so the tree never lists it without a
    // first version.
    EXPECT_EQ(instADM_bk_addFile(tree.get(), nullptr, "missing.conf", nullptr, nullptr), ENOENT);
    EXPECT_EQ(tree->files.size(), 3u);
}

// Checks the copy made when the file is added as well as the one made by a later backup. A
// password kept in a file with mode 0600 must not become readable through its copy.
TEST_F(Backups, ACopyIsNeverMoreOpenThanItsOriginal)
{
    writeFile(conf + "/secret.conf", "bind password\n", 0600);
    Tree tree = open();
    ASSERT_EQ(instADM_bk_addFile(tree.get(), nullptr, "https-acme/conf_bk/secret.conf", nullptr, nullptr), 0);
    ASSERT_EQ(instADM_bk_doBackups(tree.get(), nullptr), 0);
    for (const char* copy : {"/secret.conf.1", "/secret.conf.2"}) {
        struct stat info;
        ASSERT_EQ(stat((conf + copy).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << copy;
    }
}

// A colon parts the fields of the list and a line end parts its entries, so either in a path would
// change how the list is read back. A name with '/' would break the name/version form of the tags
// and could point outside the backup folder.
TEST_F(Backups, PathsThatWouldBreakTheListAreRefused)
{
    Tree tree = open();
    addBoth(tree.get());
    std::string before = expectedText(*tree);
    struct Case {
        const char* name;
        const char* path;
        const char* extra;
    };
    // A path ending in '/' leaves an empty last part, so no name can be made from it. Unlike a
    // colon in a given name, which becomes '_', one in a path is refused, since a changed path
    // would mean another file.
    const Case cases[] = {
        {nullptr, "odd:name", nullptr},
        {nullptr, "https-acme/conf_bk/obj.conf\nx", nullptr},
        {nullptr, "https-acme/conf_bk/obj.conf\r", nullptr},
        {"x", "https-acme/conf_bk/obj.conf", "live:place"},
        {"x", "https-acme/conf_bk/obj.conf", "live\nplace"},
        {"a/b", "https-acme/conf_bk/obj.conf", nullptr},
        {"a\nb", "https-acme/conf_bk/obj.conf", nullptr},
        {"", "https-acme/conf_bk/obj.conf", nullptr},
        {nullptr, "", nullptr},
        {nullptr, "https-acme/conf_bk/", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instADM_bk_addFile(tree.get(), c.name, c.path, c.extra, nullptr), EINVAL) << c.path;
    }
    // The whole text is compared, so a refused call may not leave half an entry or a tag behind.
    EXPECT_EQ(expectedText(*tree), before);
}

TEST_F(Backups, EmptyAndNewLists)
{
    Tree tree = open();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->changeCount, 1);
    EXPECT_TRUE(tree->files.empty());
    // A backup of no files succeeds but makes no tag, and closing then leaves the empty list
    // empty.
    EXPECT_EQ(instADM_bk_doBackups(tree.get(), nullptr), 0);
    EXPECT_TRUE(tree->tags.empty());
    ASSERT_EQ(instADM_bk_done(tree.release()), 0);
    EXPECT_EQ(readFile(list()), "");

    ASSERT_EQ(instADM_bk_newConfFile(conf.c_str(), "backups.conf"), 0);
    // A new list starts with version 3.0 in its header and gets 4.0 at its first rewrite, as the
    // 26 bytes of header and empty line show below.
    EXPECT_EQ(readFile(list()), "backups.conf:Version 3.0\n\n");
    Tree fresh = open();
    ASSERT_NE(fresh, nullptr);
    addBoth(fresh.get());
    ASSERT_EQ(instADM_bk_done(fresh.release()), 0);
    EXPECT_EQ(readFile(list()).substr(0, 26), "backups.conf:Version 4.0\n\n");

    // Failures are told in different ways: opening a tree gives null and sets errno, creating a
    // list returns the error number, and making backups or committing returns -1.
    EXPECT_EQ(instADM_bk_initTree(root.c_str(), (conf + "/none.conf").c_str(), 0), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(instADM_bk_newConfFile((conf + "/missing").c_str(), "backups.conf"), ENOENT);
    EXPECT_EQ(instADM_bk_makeBackups((conf + "/none.conf").c_str(), root.c_str(), nullptr), -1);
    // Closing nothing counts as success, so a caller may pass on the result of a failed opening.
    // Committing nothing is an error.
    EXPECT_EQ(instADM_bk_done(nullptr), 0);
    EXPECT_EQ(instADM_commitBackups(nullptr), -1);
}

// The backup folder is the folder part of the list's path. With a bare file name there is none,
// and "." stands for it, so the copies' place then depends on the current folder of the process.
TEST_F(Backups, AListWithoutAPathToTheListUsesTheCurrentFolder)
{
    ASSERT_EQ(chdir(conf.c_str()), 0);
    Tree tree(instADM_bk_initTree(root.c_str(), "backups.conf", 1));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->backupDir, ".");
}

TEST_F(Backups, MakeBackupsOpensBacksUpAndCloses)
{
    Tree tree = open();
    addBoth(tree.get());
    ASSERT_EQ(instADM_bk_done(tree.release()), 0);
    // The list comes before the root here, the reverse of instADM_bk_initTree; both are plain
    // strings, so the compiler would not notice a swap.
    ASSERT_EQ(instADM_bk_makeBackups(list().c_str(), root.c_str(), "nightly"), 0);
    Tree again = open(1);
    ASSERT_EQ(again->tags.size(), 3u);
    EXPECT_EQ(again->tags[2].comment, "nightly");
    EXPECT_EQ(again->files[0].version, 2);
}

// The old list has six tags, four of them with a long comment, and the new one has a single tag.
// Were the old bytes not cut off, their rest would follow the new end marker.
TEST_F(Backups, ARewriteShorterThanTheOldListLeavesNothingBehindIt)
{
    Tree tree = open();
    addBoth(tree.get());
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(instADM_bk_doBackups(tree.get(), "a long comment to make the old list longer"), 0);
    }
    ASSERT_EQ(instADM_bk_done(tree.release()), 0);
    size_t oldSize = readFile(list()).size();

    Tree shorter = open();
    instADM_bk_setMaxTags(shorter.get(), 1);
    instADM_bk_expire(shorter.get());
    // Taken before closing, because the tree is gone afterwards.
    std::string expected = expectedText(*shorter);
    ASSERT_EQ(instADM_bk_done(shorter.release()), 0);
    std::string text = readFile(list());
    EXPECT_LT(text.size(), oldSize);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.substr(text.size() - 8), "--EOF--\n");
}

TEST_F(Backups, AReadOnlyTreeIsOpenedForReadingOnly)
{
    Tree tree = open();
    addBoth(tree.get());
    ASSERT_EQ(instADM_bk_done(tree.release()), 0);
    std::string before = readFile(list());
    chmod(list().c_str(), 0444);
    // The user without privileges must be able to pass through the test folder to reach the list.
    chmod(dir.path().c_str(), 0755);

    // Gathers the findings in one string, so that the same steps can run with or without
    // privileges and be checked afterwards in one place.
    auto attempt = [this] {
        if (access(list().c_str(), R_OK) != 0) {
            return std::string("unreachable");
        }
        Tree readOnly = open(1);
        Tree writable = open(0);
        std::string outcome = readOnly ? "read-only opened" : "read-only refused";
        outcome += writable ? ", writable opened" : ", writable refused";
        if (readOnly) {
            outcome += ", add " + std::to_string(instADM_bk_addFile(readOnly.get(), nullptr, "https-acme/conf_bk/obj.conf",
                                                                    nullptr, nullptr));
            outcome += ", backups " + std::to_string(instADM_bk_doBackups(readOnly.get(), nullptr));
        }
        return outcome;
    };
    // File modes do not hold root back, so as root the writable opening would succeed on a list of
    // mode 0444.
    std::string outcome = runningAsRoot() ? runWithoutPrivileges(attempt) : attempt();
    if (outcome == "unreachable") {
        GTEST_SKIP() << "the test folder cannot be reached without privileges";
    }
    // 13 is EACCES on Linux. obj.conf is already in the tree, and adding it again would normally
    // return 0, so the read-only state is what decides. A backup returns 0 in such a tree but
    // makes no copy, as the missing tavrin.conf.2 shows.
    EXPECT_EQ(outcome, "read-only opened, writable refused, add 13, backups 0");
    EXPECT_EQ(readFile(list()), before);
    EXPECT_FALSE(exists(conf + "/tavrin.conf.2"));
}

TEST_F(Backups, CommentsKeepToTheirLine)
{
    Tree tree = open();
    ASSERT_EQ(instADM_bk_addFile(tree.get(), nullptr, "https-acme/conf_bk/obj.conf", nullptr, "one\r\ntwo::three"),
              0);
    ASSERT_EQ(instADM_bk_done(tree.release()), 0);
    Tree again = open();
    ASSERT_EQ(again->tags.size(), 1u);
    // The carriage return and the line feed become one space each, hence the two spaces. The "::"
    // of the comment survives because the reader ends the items at the first one.
    EXPECT_EQ(again->tags[0].comment, "one  two::three");
    EXPECT_FALSE(again->files[0].hasExtraPath);
    // A file without an extra path is not committed anywhere.
    EXPECT_EQ(instADM_commitBackups(again.get()), 0);
    EXPECT_EQ(entries(live), std::vector<std::string>{});
}

// Four tags at the times 100 to 400, each with its own copy of one file.
class TimedBackups : public Backups {
protected:
    void SetUp() override
    {
        // Must come first: it makes the folders and overwrites the list with an empty one.
        Backups::SetUp();
        // The entry's version is 4, the highest that the tags name; a tag with a higher version
        // would have the list refused.
        writeFile(list(), "backups.conf:Version 4.0\n\n"
                          "a:https-acme/conf_bk/a:4:5:\n\n"
                          "100:a/1::\n200:a/2::\n300:a/3::\n400:a/4::\n--EOF--\n");
        writeFile(conf + "/a", "live\n");
        for (int v = 1; v <= 4; ++v) {
            writeFile(conf + "/a." + std::to_string(v), "version " + std::to_string(v) + "\n");
        }
    }
};

// The search runs from the newest tag to the oldest. For 250 the first older tag is 200, and one
// step further gives 100, version 1. For 400 the newest tag is not matched, the first older one is
// 300, and the step leads to 200, version 2.
TEST_F(TimedBackups, RestoreToTimeChoosesATag)
{
    const std::pair<long, const char*> cases[] = {
        {300, "version 3\n"},  // a tag of that very time
        {250, "version 1\n"},  // one step older than the first tag older than the time
        {400, "version 2\n"},  // the newest tag is never chosen by its time
        {50, "version 1\n"},   // older than every tag: the oldest
        {500, "live\n"},       // newer than every tag: nothing
    };
    for (const auto& c : cases) {
        // Undoes the restore of the round before, so that a case which restores nothing can be
        // told from one that does.
        writeFile(conf + "/a", "live\n");
        Tree tree = open();
        EXPECT_EQ(instADM_bk_restoreToTime(tree.get(), c.first, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(readFile(conf + "/a"), c.second) << c.first;
    }
}

TEST_F(TimedBackups, AFailedRestoreIsReported)
{
    // The tag of time 300 names version 3, whose copy is now gone.
    unlink((conf + "/a.3").c_str());
    Tree tree = open();
    int failures = 0;
    auto count = [](void* data, ADM_bkTree*, int, int) { ++*static_cast<int*>(data); };
    // The first callback is for files that fail, the second for those restored; either may be
    // null.
    EXPECT_EQ(instADM_bk_restoreToTime(tree.get(), 300, count, nullptr, &failures), 1);
    EXPECT_EQ(failures, 1);
    // The file in use is untouched, so the missing copy was noticed before anything was replaced.
    EXPECT_EQ(readFile(conf + "/a"), "live\n");
    EXPECT_EQ(instADM_bk_restoreFile(tree.get(), 0, 3), ENOENT);
    // The tree has one file, so index 1 is past the end, and versions start at 1. Both are wrong
    // arguments, unlike a valid version whose copy is missing.
    EXPECT_EQ(instADM_bk_restoreFile(tree.get(), 1, 1), EINVAL);
    EXPECT_EQ(instADM_bk_restoreFile(tree.get(), 0, 0), EINVAL);
}

TEST_F(Backups, CorruptListsAreRefusedWithAClearMessage)
{
    const std::string header = "backups.conf:Version 4.0\n";
    // Its version is 2, so a tag may name a/1 or a/2, while the a/3 below is out of range.
    const std::string file = "a:https-acme/conf_bk/obj.conf:2:5:\n";
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // The version must fit an int: 2147483648 is one more than the largest 32-bit value, and 0 is
    // below the first version.
    const Case cases[] = {
        {"cut file line", header + "\na:https-acme/conf_bk/obj.conf:2", "line 3: the line is cut short"},
        {"file line without all fields", header + "\na:https-acme/conf_bk/obj.conf:2\n\n--EOF--\n",
         "line 3: a file entry needs"},
        {"no end marker", header + "\n" + file + "\n100:a/1::\n", "line 6: the list ends before its end marker"},
        {"version zero", header + "\na:p:0:5:\n\n--EOF--\n", "line 3: the version is out of range"},
        {"version too large", header + "\na:p:2147483648:5:\n\n--EOF--\n", "the version is out of range"},
        {"version not a number", header + "\na:p:2x:5:\n\n--EOF--\n", "the version is out of range"},
        {"time not a number", header + "\na:p:1:t:\n\n--EOF--\n", "the modification time is not a number"},
        {"name twice", header + "\n" + file + file + "\n--EOF--\n", "line 4: the file name is used twice"},
        {"name with a slash", header + "\n../a:p:1:5:\n\n--EOF--\n", "a name without '/'"},
        {"unknown file in a tag", header + "\n" + file + "\n100:b/1::\n--EOF--\n", "line 5: a tag names a file"},
        {"tag version above the file's", header + "\n" + file + "\n100:a/3::\n--EOF--\n",
         "a tag names a version out of range"},
        {"tag without its end", header + "\n" + file + "\n100:a/1:\n--EOF--\n", "must end with \"::\""},
        {"tag without a time", header + "\n" + file + "\nnow:a/1::\n--EOF--\n", "must begin with its time"},
        {"negative quota", header + "DiskQuota=-1\n\n--EOF--\n", "line 2: the disk quota"},
        {"quota not a number", header + "diskquota = lots\n\n--EOF--\n", "the disk quota"},
        {"tag maximum out of range", header + "MaxTags=99999999999\n\n--EOF--\n", "the tag maximum"},
    };
    for (const Case& c : cases) {
        writeFile(list(), c.text);
        const char* message = nullptr;
        // Cleared so that the EINVAL of the case before cannot pass for this one's.
        errno = 0;
        ADM_bkTree* tree = instADM_bk_initTree(root.c_str(), list().c_str(), 0, &message);
        EXPECT_EQ(tree, nullptr) << c.name;
        EXPECT_EQ(errno, EINVAL) << c.name;
        ASSERT_NE(message, nullptr) << c.name;
        EXPECT_NE(std::string(message).find("Corrupt backup list " + list() + ", " ), std::string::npos) << message;
        EXPECT_NE(std::string(message).find(c.says), std::string::npos) << c.name << ": " << message;
        instADM_bk_done(tree);
        // A refused list keeps its text, so a person can still mend it by hand.
        EXPECT_EQ(readFile(list()), c.text) << c.name;
    }
    EXPECT_EQ(readFile(conf + "/obj.conf"), "<Object name=default>\n");
}

// The reader is lenient where nothing is lost: the header's text is not checked, unknown settings
// and lines without '=' are skipped, setting names may be in any case with blanks around them, and
// what follows the end marker is ignored.
TEST_F(Backups, WhatTheReaderPassesOver)
{
    writeFile(conf + "/a.1", "one\n");
    writeFile(list(), "anything at all\n"
                      "Colour=blue\n"
                      "no equals sign\n"
                      "DISKQUOTA \t= 12\n"
                      "maxtags=3\n"
                      "\n"
                      "a:https-acme/conf_bk/obj.conf:1:5:live:with:colons\n"
                      "\n"
                      "100:a/1::first\n"
                      "--EOF--\n"
                      "stale bytes of an older, longer list\n");
    Tree tree = open();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->diskQuota, 12);
    EXPECT_EQ(tree->maxTags, 3);
    ASSERT_EQ(tree->files.size(), 1u);
    // The extra path is the last field and takes the rest of the line, so colons in it are read
    // back whole, although adding a file with such a path is refused.
    EXPECT_EQ(tree->files[0].extraPath, "live:with:colons");
    ASSERT_EQ(tree->tags.size(), 1u);
    EXPECT_EQ(tree->tags[0].comment, "first");

    // An end marker without a line end of its own.
    writeFile(list(), "h\n\na:p:1:5:\n\n100:a/1::\n--EOF--");
    EXPECT_NE(open(), nullptr);
}

// The padding alone is as long as the limit, so the header and the setting's name push the list
// over it. The error is EFBIG and not EINVAL, which tells a list that is too large from a corrupt
// one.
TEST_F(Backups, AHugeListIsRefused)
{
    std::string text = "backups.conf:Version 4.0\nPadding=" + std::string(kMaxBackupListBytes, 'x') + "\n";
    writeFile(list(), text);
    const char* message = nullptr;
    EXPECT_EQ(instADM_bk_initTree(root.c_str(), list().c_str(), 0, &message), nullptr);
    EXPECT_EQ(errno, EFBIG);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message), "Backup list " + list() + " is larger than 16777216 bytes");
}

// A link as the source of a copy is refused with ELOOP; a link at the destination is replaced by a
// regular file. In neither case may the file it points to be read or written.
TEST_F(Backups, LinksAreNeverFollowed)
{
    writeFile(dir / "secret", "secret\n");
    writeFile(dir / "victim", "victim\n");
    Tree tree = open();
    addBoth(tree.get());

    // A file under backup that became a link is not copied.
    ASSERT_EQ(symlink((dir / "secret").c_str(), (root + "/linked.conf").c_str()), 0);
    EXPECT_EQ(instADM_bk_addFile(tree.get(), nullptr, "linked.conf", nullptr, nullptr), ELOOP);
    EXPECT_FALSE(exists(conf + "/linked.conf.1"));

    // A link planted where the next copy goes is replaced, not written through.
    ASSERT_EQ(symlink((dir / "victim").c_str(), (conf + "/tavrin.conf.2").c_str()), 0);
    ASSERT_EQ(instADM_bk_doBackups(tree.get(), nullptr), 0);
    EXPECT_EQ(readFile(dir / "victim"), "victim\n");
    struct stat info;
    // lstat looks at the entry itself; stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat((conf + "/tavrin.conf.2").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));

    // The same where a file is committed or restored.
    ASSERT_EQ(symlink((dir / "victim").c_str(), (live + "/tavrin.conf").c_str()), 0);
    ASSERT_EQ(instADM_commitBackups(tree.get()), 0);
    EXPECT_EQ(readFile(dir / "victim"), "victim\n");
    EXPECT_EQ(readFile(live + "/tavrin.conf"), "ServerName acme\n");
    unlink((conf + "/obj.conf").c_str());
    ASSERT_EQ(symlink((dir / "victim").c_str(), (conf + "/obj.conf").c_str()), 0);
    ASSERT_EQ(instADM_bk_restoreFile(tree.get(), 1, 1), 0);
    EXPECT_EQ(readFile(dir / "victim"), "victim\n");
    EXPECT_EQ(readFile(conf + "/obj.conf"), "<Object name=default>\n");

    // A source that became a link stops the backup of every file.
    unlink((conf + "/obj.conf").c_str());
    ASSERT_EQ(symlink((dir / "secret").c_str(), (conf + "/obj.conf").c_str()), 0);
    // tavrin.conf could have been copied, but it stays at version 2 and has no third copy: a
    // backup covers all files or none, so a tag never mixes old and new versions.
    EXPECT_EQ(instADM_bk_doBackups(tree.get(), nullptr), ELOOP);
    EXPECT_EQ(tree->files[0].version, 2);
    EXPECT_FALSE(exists(conf + "/tavrin.conf.3"));

    // And the list itself.
    ASSERT_EQ(instADM_bk_done(tree.release()), 0);
    // The link leads to the intact list, so only its being a link can be the reason for the
    // refusal.
    ASSERT_EQ(rename(list().c_str(), (dir / "list").c_str()), 0);
    ASSERT_EQ(symlink((dir / "list").c_str(), list().c_str()), 0);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(errno, ELOOP);
}

// A limit on the file size stands in for the full disk: writes beyond it fail with EFBIG. Each
// part checks that a failed operation leaves no half-written or temporary file.
TEST_F(Backups, AFullDiskLeavesTheListAndTheLiveFilesAsTheyWere)
{
    Tree tree = open();
    addBoth(tree.get());
    ASSERT_EQ(instADM_bk_done(tree.release()), 0);
    writeFile(live + "/tavrin.conf", "live tavrin\n");
    writeFile(live + "/obj.conf", "live obj\n");
    // obj.conf fits under the limit, tavrin.conf does not.
    writeFile(conf + "/tavrin.conf", std::string(8192, 't'));
    std::string listBefore = readFile(list());
    std::vector<std::string> filesBefore = entries(conf);

    int backedUp = withFileSizeLimit(4096, [this] {
        Tree limited = open();
        int failure = instADM_bk_doBackups(limited.get(), nullptr);
        // After a failed backup the tree is still closed when it goes out of scope, and that must
        // not change the list either.
        return failure != 0 ? failure : instADM_bk_done(limited.release());
    });
    EXPECT_EQ(backedUp, EFBIG);
    EXPECT_EQ(readFile(list()), listBefore);
    EXPECT_EQ(entries(conf), filesBefore);

    int committed = withFileSizeLimit(4096, [this] {
        Tree limited = open();
        return instADM_commitBackups(limited.get()) == -1 ? 1 : 0;
    });
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(readFile(live + "/tavrin.conf"), "live tavrin\n");
    // obj.conf would have fitted, yet it keeps its live text: a commit replaces all files or none.
    EXPECT_EQ(readFile(live + "/obj.conf"), "live obj\n");
    EXPECT_EQ(entries(live), (std::vector<std::string>{"obj.conf", "tavrin.conf"}));

    // The list itself cannot be rewritten: the old one stays whole.
    writeFile(conf + "/tavrin.conf", "small\n");
    // The old list is about 263 bytes and the new tag adds about 89, so the rewrite passes 300,
    // while the copies of 6 and 22 bytes fit. The backup therefore succeeds and only closing the
    // tree fails.
    int closed = withFileSizeLimit(300, [this] {
        Tree limited = open();
        if (instADM_bk_doBackups(limited.get(), "a comment that makes the list longer than the limit") != 0) {
            return 1;
        }
        return instADM_bk_done(limited.release());
    });
    EXPECT_EQ(closed, EFBIG);
    EXPECT_EQ(readFile(list()), listBefore);
}

}  // namespace
