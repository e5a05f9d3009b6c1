// Owner changes of an instance's files.
#include "TestSupport.h"
#include "httpconf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

// Gives temporary trees to nobody through chown_tree() and the helpers for logs, ACL files and web
// publishing, then looks at who owns what. The tests run as root, so the files start with owner 0
// and a remaining 0 means untouched. Owners are read with lstat(), which shows a link's own owner,
// and an unreadable path gives -1 cast to uid_t.
uid_t ownerOf(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

class Ownership : public ::testing::Test {
protected:
    // A skip raised in SetUp() also keeps the test body from running.
    void SetUp() override
    {
        if (!runningAsRoot()) {
            GTEST_SKIP() << "owner changes need root";
        }
    }
    TempDir dir;
};

TEST_F(Ownership, ATreeIsGivenAwayWithoutFollowingItsLinks)
{
    writeFile(dir / "outside", "root's");
    makeDirectories(dir / "tree/sub");
    writeFile(dir / "tree/sub/file", "");
    // Well above short fixed buffers, yet below the usual limit of 255 bytes for one name.
    std::string longName(200, 'n');
    writeFile(dir / ("tree/" + longName), "");
    // One link leads to a file outside and the next to the tree's own parent. Following them would
    // give away outside files, and the second would also lead round in a circle.
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "tree/sub/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "tree/up").c_str()), 0);

    chown_to_user("nobody", (dir / "tree").c_str());
    // The links are in the list because they change owner themselves; only their targets stay as
    // they were.
    for (const char* path : {"tree", "tree/sub", "tree/sub/file", "tree/sub/link", "tree/up"}) {
        EXPECT_EQ(ownerOf(dir / path), nobodyUid()) << path;
    }
    EXPECT_EQ(ownerOf(dir / ("tree/" + longName)), nobodyUid());
    EXPECT_EQ(ownerOf(dir / "outside"), 0u);
    EXPECT_EQ(ownerOf(dir.path()), 0u);
    // A relative path and an absent one both give -1.
    EXPECT_EQ(chown_tree("relative/path", 0, 0), -1);
    EXPECT_EQ(chown_tree((dir / "missing").c_str(), 0, 0), -1);
}

TEST_F(Ownership, LogsAndAclFiles)
{
    makeDirectories(dir / "https-acme/logs");
    // Null means success; otherwise the result is a text describing the failure.
    EXPECT_EQ(chownlogs((dir / "https-acme").c_str(), "nobody"), nullptr);
    EXPECT_EQ(ownerOf(dir / "https-acme/logs"), nobodyUid());
    EXPECT_STREQ(chownlogs((dir / "https-acme").c_str(), "no-such-user-here"),
                 "Could not get system info about user no-such-user-here...");
    EXPECT_EQ(std::string(chownlogs((dir / "missing").c_str(), "nobody")),
              "Could not change ownership of " + (dir / "missing/logs") + " (No such file or directory)...");

    makeDirectories(dir / "httpacl");
    // The file name is built from the server id: "acme" gives generated.https-acme.acl.
    writeFile(dir / "httpacl/generated.https-acme.acl", "");
    EXPECT_EQ(chownacl(dir.path().c_str(), "acme", "nobody"), nullptr);
    EXPECT_EQ(ownerOf(dir / "httpacl/generated.https-acme.acl"), nobodyUid());
    EXPECT_STREQ(chownacl(dir.path().c_str(), "acme", "no-such-user-here"),
                 "Could not get system info about user no-such-user-here...");
}

TEST_F(Ownership, WebPublishingDirectories)
{
    // The c1 folder tells the two treatments apart: collections is changed alone, while admin is
    // changed with everything below it.
    makeDirectories(dir / "https-acme/search/collections/c1");
    makeDirectories(dir / "https-acme/search/admin/deep");
    makeDirectories(dir / "plugins/content_mgr/tmp");
    chownwebpub(dir.path().c_str(), "nobody", "acme");
    EXPECT_EQ(ownerOf(dir / "https-acme/search/collections"), nobodyUid());
    EXPECT_EQ(ownerOf(dir / "https-acme/search/collections/c1"), 0u) << "only the folder itself";
    EXPECT_EQ(ownerOf(dir / "https-acme/search/admin/deep"), nobodyUid());
    EXPECT_EQ(ownerOf(dir / "plugins/content_mgr/tmp"), nobodyUid());
    // An absent folder is passed over, not created.
    EXPECT_FALSE(exists(dir / "plugins/content_mgr/archive"));
}

TEST_F(Ownership, WithoutPrivilegesNothingIsChanged)
{
    // Without root both calls report success before the path matters: "/" gives 0 and a
    // nonexistent folder gives null. The answers are joined into one string, "0 null", for the
    // comparison outside.
    std::string result = runWithoutPrivileges([] {
        return std::to_string(chown_tree("/", 0, 0)) + " " + (chownlogs("/nonexistent", "nobody") ? "text" : "null");
    });
    EXPECT_EQ(result, "0 null");
}

}  // namespace
