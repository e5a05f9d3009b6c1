// A component's configuration applied across every instance of a server root.
#include "ComponentRootFixture.h"
#include "JavaConfig.h"

#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace installtest;

namespace {

// These tests run addConfig over a scratch server root holding several instances and check which
// ones it touched, what it wrote into each and what text it returned. The fixture keeps the
// record's original pointers, so a test can confirm after a run that the record came back
// unchanged. Because addConfig follows directory order, tests that depend on position add the
// instances first, list them as the directory yields them, and only then decide which one gets
// special content. The helper here pulls the document root out of a generated webpub.conf.
std::string docRootIn(const std::string& webpubConf)
{
    std::string key = "\nVT-doc-root = ";
    std::string::size_type at = webpubConf.find(key);
    if (at == std::string::npos) {
        return "(none)";
    }
    at += key.size();
    return webpubConf.substr(at, webpubConf.find('\n', at) - at);
}

// The record must come back out of addConfig as it went in, whatever happened.
class AddConfig : public ::testing::Test {
protected:
    AddConfig() : ownId(root.record.serverId), ownDocRoot(root.record.docRoot) {}

    // The first two checks compare pointers and catch a record left pointing at another instance's
    // strings; the last two compare text and catch a buffer overwritten in place.
    void expectRecordRestored() const
    {
        EXPECT_EQ(root.record.serverId, ownId);
        EXPECT_EQ(root.record.docRoot, ownDocRoot);
        EXPECT_STREQ(root.record.serverId, "www");
        EXPECT_EQ(std::string(root.record.docRoot), root / "docs");
    }

    // The instance directories in the order the server root lists them.
    std::vector<std::string> listedInstances() const
    {
        std::vector<std::string> ids;
        DIR* folder = opendir(root.root().c_str());
        // readdir does not sort, so callers must not assume the order in which instances were
        // added. A folder that cannot be opened yields an empty list.
        while (dirent* entry = folder != nullptr ? readdir(folder) : nullptr) {
            std::string name = entry->d_name;
            // rfind with position 0 matches only at the start, so ".https-hidden" is passed over.
            // "https-a" becomes "a" once the six characters of the prefix are dropped.
            if (name.rfind("https-", 0) == 0 && name != "https-admserv" && name != "https-stray") {
                ids.push_back(name.substr(6));
            }
        }
        if (folder != nullptr) {
            closedir(folder);
        }
        return ids;
    }

    // Must stay declared before the two pointers: members are initialised in declaration order,
    // and both are read out of root.record.
    ComponentRoot root;
    const char* ownId;
    const char* ownDocRoot;
};

TEST_F(AddConfig, ConfiguresEveryInstanceWithItsOwnDocumentRootAndSkipsTheAdministrationServer)
{
    // The instances start with an empty obj.conf because the real contents depend on the listing
    // order, known only once all three exist.
    for (const char* id : {"a", "b", "c"}) {
        root.addInstance(id, "");
    }
    // The administration server gets a valid document root and an empty backup list, so any work
    // done on it would show up in the checks below.
    writeFile(root / "https-admserv/config/obj.conf", objConfNaming("/srv/admin"));
    writeFile(root / "https-admserv/conf_bk/backups.conf", "");
    writeFile(root / "https-stray", "a file, not an instance");
    makeDirectories(root / ".https-hidden/config");
    // The instance whose obj.conf names no document root comes after one that names its own.
    std::vector<std::string> order = listedInstances();
    ASSERT_EQ(order.size(), 3u);
    const std::string& plain = order[0];
    const std::string& quoted = order[1];
    const std::string& without = order[2];
    writeFile(root.instance(plain) + "/config/obj.conf", objConfNaming("/srv/a docs"));
    // Two decoys come first: a document-root line with another address and a comment containing
    // the words. Of the two plain lines that follow, the first must win, and its "%s%n" must come
    // through as literal text.
    writeFile(root.instance(quoted) + "/config/obj.conf",
              "NameTrans fn=document-root address=\"10.0.0.1\" root=\"/srv/wrong\"\n"
              "# no root here: document-root\n" +
                  objConfNaming("/srv/b%s%n") + objConfNaming("/srv/second"));
    // Being last in the order matters: a root carried over from the instance before would appear
    // here as "/srv/b%s%n" instead of the record's own.
    writeFile(root.instance(without) + "/config/obj.conf", "Init fn=load-types mime-types=mime.types\n");

    ASSERT_EQ(message(addConfig(&root.record, COMPONENT_WEBPUB)), "(null)");
    expectRecordRestored();
    EXPECT_EQ(docRootIn(readFile(root.instance(plain) + "/config/webpub.conf")), "/srv/a docs");
    EXPECT_EQ(docRootIn(readFile(root.instance(quoted) + "/config/webpub.conf")), "/srv/b%s%n");
    EXPECT_EQ(docRootIn(readFile(root.instance(without) + "/config/webpub.conf")), root / "docs")
        << "an instance whose obj.conf names no document root gets the record's";
    for (const char* id : {"a", "b", "c"}) {
        EXPECT_NE(readFile(root.instance(id) + "/config/webpub.conf").find("/https-" + std::string(id) + "/search/"),
                  std::string::npos)
            << id;
        // Counted before the second addConfig call, so the single backup belongs to the webpub run
        // alone.
        EXPECT_EQ(root.backups(id).size(), 1u) << id;
    }
    EXPECT_FALSE(exists(root / "https-admserv/config/webpub.conf"));
    EXPECT_EQ(readFile(root / "https-admserv/conf_bk/backups.conf"), "");

    ASSERT_EQ(message(addConfig(&root.record, COMPONENT_JAVA)), "(null)");
    expectRecordRestored();
    for (const char* id : {"a", "b", "c"}) {
        EXPECT_TRUE(exists(root.instance(id) + "/config/jvm12.conf")) << id;
        EXPECT_TRUE(exists(root.instance(id) + "/ClassCache")) << id;
    }
    EXPECT_FALSE(exists(root / "https-admserv/config/jvm12.conf"));
}

TEST_F(AddConfig, TheFirstFailureEndsTheRunInTheOrderTheRootListsTheInstances)
{
    for (const char* id : {"one", "two", "three", "four"}) {
        root.addInstance(id, objConfNaming("/srv/" + std::string(id)));
    }
    // Taken while all obj.conf files are still there; the second listed instance is then broken,
    // leaving one before it and two after.
    std::vector<std::string> order = listedInstances();
    ASSERT_EQ(order.size(), 4u);
    std::string objConf = root.instance(order[1]) + "/config/obj.conf";
    std::remove(objConf.c_str());

    EXPECT_EQ(message(addConfig(&root.record, COMPONENT_JAVA)), "Couldn't read " + objConf + ".");
    expectRecordRestored();
    // Only index 0 was finished before the failure at index 1. Its file stays, so nothing is
    // rolled back, and indexes 2 and 3 are never reached.
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(exists(root.instance(order[i]) + "/config/jvm12.conf"), i == 0) << order[i];
    }
}

TEST_F(AddConfig, FailureTexts)
{
    // The same component number succeeds on an empty root and fails once an instance exists, since
    // the complaint arises per instance.
    EXPECT_EQ(message(addConfig(&root.record, 4)), "(null)") << "no instance, nothing to add";

    root.addInstance("a", objConfNaming("/srv/a"));
    EXPECT_EQ(message(addConfig(&root.record, 4)), "Package does not have anything that needs to be added.");
    expectRecordRestored();

    root.addInstance("my site", objConfNaming("/srv/site"));
    // The offending character is the space in "my site", which is why the text shows a blank
    // before the closing parenthesis.
    EXPECT_EQ(message(addConfig(&root.record, COMPONENT_WEBPUB)),
              "You used a shell-specific character in your server id (the character was  ).");
    expectRecordRestored();
    EXPECT_FALSE(exists(root.instance("my site") + "/config/webpub.conf"));
    // Removed so that the next failure can only come from instance "a".
    std::filesystem::remove_all(root.instance("my site"));

    std::filesystem::remove_all(root.instance("a") + "/conf_bk");
    EXPECT_EQ(message(addConfig(&root.record, COMPONENT_JAVA)), "Cannot create backup tree.");
    expectRecordRestored();

    // A copy is changed, leaving the fixture's record with its real server root.
    server_config_s missing = root.record;
    missing.serverRoot = "/nonexistent/server/root";
    EXPECT_EQ(message(addConfig(&missing, COMPONENT_JAVA)), "Cannot open server root!");
}

}  // namespace
