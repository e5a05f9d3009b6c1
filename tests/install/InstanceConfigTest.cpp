// The generated files of one server instance: tavrin.conf, the ACL files, obj.conf, their
// cluster filters and backup registrations, the home pages and the key and certificate lists.
#include "ADM_bkTree.h"
#include "InstanceConfig.h"
#include "ServerTreeSupport.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

// Lets a unique_ptr close the tree when a test ends early. The status of the closing is dropped
// here, so registrations() closes the tree itself in order to check it.
struct TreeCloser {
    void operator()(ADM_bkTree* tree) const { instADM_bk_done(tree); }
};
using Tree = std::unique_ptr<ADM_bkTree, TreeCloser>;

// Adds one instance, https-acme, and its open backup tree to the server root and record of
// ServerTreeTest. The tree is a member of this class, so it is closed before the members of the
// base class go away.
class InstanceFiles : public ServerTreeTest {
protected:
    std::string instance = root.path() + "/https-acme";
    std::string list = instance + "/conf_bk/backups.conf";
    Tree tree;

    void SetUp() override
    {
        // The base class has to prepare the server root first. The folders and the empty list are
        // then made before the tree is opened on them. The final 0 opens it for changes, while
        // EachWriteFailureHasItsText passes 1 to get a tree that refuses files.
        ServerTreeTest::SetUp();
        makeDirectories(instance + "/config");
        makeDirectories(instance + "/conf_bk");
        writeFile(list, "");
        tree.reset(instADM_bk_initTree(root.path().c_str(), list.c_str(), 0));
        ASSERT_NE(tree, nullptr);
    }

    std::string live(const std::string& name) const { return instance + "/config/" + name; }
    std::string copy(const std::string& name) const { return instance + "/conf_bk/" + name; }
    // The form is either generated, for the ACL file in use, or genwork, for its working copy.
    std::string acl(const std::string& form) const { return root.path() + "/httpacl/" + form + ".https-acme.acl"; }

    // The files under backup in the list written back: name, path, version and extra path.
    std::vector<std::string> registrations()
    {
        // Closing the tree writes the list, so it must happen before the list is read. release()
        // gives up ownership, which keeps TreeCloser from closing it a second time. The tree is
        // null afterwards, so this belongs after the last create call of a test.
        EXPECT_EQ(instADM_bk_done(tree.release()), 0);
        return listedFiles(root.path(), list);
    }
};

struct TavrinCase {
    const char* golden;
    // Gets the root path as well as the record, because the language case has to place a file in
    // the server tree.
    std::function<void(server_config_s&, const std::string& root)> setUp;
};

TEST_F(InstanceFiles, TavrinConfForEachKindOfRecord)
{
    // Each case names the golden file for its result and changes just the fields it is about,
    // starting from the defaults of TestRecord.
    const TavrinCase cases[] = {
        {"tavrin-defaults.conf", [](server_config_s&, const std::string&) {}},
        {"tavrin-dns-nolog.conf",
         [](server_config_s& r, const std::string&) {
             r.dns = "nolog";
             r.mailHost = nullptr;
         }},
        {"tavrin-all-fields.conf",
         [](server_config_s& r, const std::string&) {
             r.dns = "on";
             r.mailHost = "mail.example.com";
             r.errorLog = "/var/log/acme-errors";
             r.certFile = "alias/acme-cert.db";
             r.keyFile = "alias/acme-key.db";
             r.security = "on";
             r.ciphers = "+des";
             r.ssl3Ciphers = "+rsa_des_sha";
             r.aclFile = "/etc/acme.acl";
             // The percent signs must come out as they stand. Used as a printf format, this text
             // would have %s and %d replaced.
             r.extraConfig = "Init fn=say text=\"100% %s %d done\"\nKeepAlive on\n";
             r.loadObjects = "other-obj.conf";
             r.rootObject = "top";
         }},
        {"tavrin-languages.conf",
         [](server_config_s&, const std::string& root) {
             makeDirectories(root + "/https-admserv/config");
             // The sample holds a directive at the start of a line, a directive name that is the
             // second word of an indented line, and a last line without a line end. The golden
             // file settles what each of them leads to.
             writeFile(root + "/https-admserv/config/vt-admin.conf",
                       "ServerName acme\nClientLanguage fr\n  x AcceptLanguage on\nDefaultLanguage de");
         }},
    };
    for (const TavrinCase& c : cases) {
        SCOPED_TRACE(c.golden);
        // Every case gets a server root of its own. In a shared one, the vt-admin.conf of the
        // language case or an ACL file made earlier could affect the next result.
        TempDir caseDir;
        ServerTreeRoot caseRoot(caseDir / "root");
        TestRecord caseTest(caseRoot.path());
        c.setUp(caseTest.record, caseRoot.path());
        // Set after the case's own changes, so user and port are the same in all the golden files,
        // whoever runs the tests.
        caseTest.record.serverUser = "nobody";
        caseTest.record.portText = "80";
        std::string caseInstance = caseRoot.path() + "/https-acme";
        makeDirectories(caseInstance + "/config");
        makeDirectories(caseInstance + "/conf_bk");
        writeFile(caseInstance + "/conf_bk/backups.conf", "");
        // Declared after the folder and the record, so it is closed before they are destroyed.
        Tree caseTree(instADM_bk_initTree(caseRoot.path().c_str(), (caseInstance + "/conf_bk/backups.conf").c_str(), 0));
        // The text (null) stands for a null result, which is how the create functions report
        // success.
        ASSERT_EQ(message(create_tavrin(&caseTest.record, caseTree.get())), "(null)");
        EXPECT_TRUE(matchesGolden(caseInstance + "/config/tavrin.conf", c.golden, caseRoot.path()));
        EXPECT_EQ(readFile(caseInstance + "/conf_bk/tavrin.conf"), readFile(caseInstance + "/config/tavrin.conf"));
    }
}

TEST_F(InstanceFiles, TavrinConfMakesTheAclFilesAndRegistersEverything)
{
    ASSERT_EQ(message(create_tavrin(&record, tree.get())), "(null)");
    EXPECT_TRUE(matchesGolden(acl("generated"), "instance.acl", root.path()));
    EXPECT_EQ(readFile(acl("genwork")), readFile(acl("generated")));
    EXPECT_TRUE(matchesGolden(live("tavrin.conf.clfilter"), "tavrin.conf.clfilter", root.path()));
    for (const std::string& path : {live("tavrin.conf"), copy("tavrin.conf"), acl("generated"), acl("genwork")}) {
        EXPECT_EQ(modeOf(path), 0644u) << path;
    }
    // Paths are relative to the server root. For the ACL file the tree tracks the working copy and
    // names the generated file as the extra path. For tavrin.conf it tracks the copy in conf_bk
    // and names the live file.
    EXPECT_EQ(registrations(), (std::vector<std::string>{
                                   "https-acme.acl:httpacl/genwork.https-acme.acl:1:httpacl/generated.https-acme.acl",
                                   "tavrin.conf:https-acme/conf_bk/tavrin.conf:1:https-acme/config/tavrin.conf",
                               }));
    // Version 1 is also kept as a file of its own, with the version number added to the name, and
    // conf_bk holds it for the ACL file too.
    EXPECT_TRUE(exists(copy("tavrin.conf.1")));
    EXPECT_TRUE(exists(copy("https-acme.acl.1")));
}

TEST_F(InstanceFiles, AnExistingAclFileIsKeptAndItsWorkingCopyMadeOnlyWhenMissing)
{
    makeDirectories(root.path() + "/httpacl");
    // The unusual mode 0600 helps to show that the file was not written again, as a generated one
    // would have mode 0644.
    writeFile(acl("generated"), "version 3.0;\n# the site's own\n", 0600);
    ASSERT_EQ(message(create_tavrin(&record, tree.get())), "(null)");
    EXPECT_EQ(readFile(acl("generated")), "version 3.0;\n# the site's own\n");
    EXPECT_EQ(modeOf(acl("generated")), 0600u);
    EXPECT_EQ(readFile(acl("genwork")), "version 3.0;\n# the site's own\n");

    // Now both files exist and differ. The second call must not bring the working copy back in
    // line with the generated file.
    writeFile(acl("genwork"), "# edited\n");
    ASSERT_EQ(message(create_tavrin(&record, tree.get())), "(null)");
    EXPECT_EQ(readFile(acl("genwork")), "# edited\n");

    // With an ACL file of its own the record names that one and none is generated.
    unlink(acl("generated").c_str());
    record.aclFile = "/etc/acme.acl";
    ASSERT_EQ(message(create_tavrin(&record, tree.get())), "(null)");
    EXPECT_FALSE(exists(acl("generated")));
    EXPECT_NE(readFile(live("tavrin.conf")).find("ACLFile /etc/acme.acl\n"), std::string::npos);
}

TEST_F(InstanceFiles, AnAclFolderThatCannotBeMadeOnlyWarns)
{
    // A regular file with the folder's name keeps the folder from being created. The call still
    // succeeds, and tavrin.conf names the ACL file it would have had.
    writeFile(root.path() + "/httpacl", "a file where the folder should be");
    ASSERT_EQ(message(create_tavrin(&record, tree.get())), "(null)");
    EXPECT_NE(readFile(live("tavrin.conf")).find("ACLFile " + acl("generated") + "\n"), std::string::npos);
}

struct ObjCase {
    const char* golden;
    std::function<void(server_config_s&)> setUp;
};

// Every override set, each holding a '%', which must come out as it stands.
void setEveryOverride(obj_overrides_s& with)
{
    with.initClfParams = "format=\"%h %t\"";
    // The values marked as never written belong to overrides that the cases
    // obj-flex-overrides.conf and obj-addlog-text.conf try without the rest of this set. If one
    // shows up in the output here, its own text points to it.
    with.flexInitParams = "never=\"written %s\"";
    with.loadTypesParams = "mime-types=\"%mime.types\"";
    with.extraInit = "Init fn=extra-init note=\"50%\"\n";
    with.iconsParams = "from=/icons dir=\"/srv/%icons\"";
    with.consoleIconsParams = "from=/console dir=\"/srv/%console\"";
    with.extraNameTrans = "NameTrans fn=redirect from=/%old url=/new\n";
    with.documentRootText = "NameTrans fn=document-root root=\"/srv/%docs\"\n";
    with.findPathinfoParams = "find=\"%p\"";
    with.findIndexParams = "index-names=\"%d.html\"";
    with.extraPathCheck = "PathCheck fn=extra note=\"%n\"\n";
    with.typeByExtensionParams = "note=\"%t\"";
    with.forceTypeParams = "type=text/%plain";
    with.extraObjectType = "ObjectType fn=extra note=\"%o\"\n";
    with.extraService = "Service fn=extra note=\"%x\"\n";
    with.imagemapParams = "method=\"%GET\"";
    with.indexCommonParams = "method=\"%GET\" type=dir";
    with.sendFileParams = "method=\"%GET\" type=file";
    with.commonLogParams = "name=\"%access\"";
    with.flexLogParams = "never=\"written %s\"";
    with.addLogText = "never written %s\n";
    with.extraAfterAddLog = "AddLog fn=extra note=\"%a\"\n";
    with.cgiForceTypeParams = "type=%cgi";
    with.sendCgiParams = "user=\"%u\"";
    with.extraCgi = "Service fn=extra-cgi note=\"%c\"\n";
    with.extraAtEnd = "<Object name=\"%end\">\n</Object>\n";
}

TEST_F(InstanceFiles, ObjConfForEachKindOfRecord)
{
    const ObjCase cases[] = {
        {"obj-defaults.conf", [](server_config_s&) {}},
        {"obj-java-selected.conf", [](server_config_s& r) { r.selected[COMPONENT_JAVA] = 1; }},
        {"obj-java-with-jdk.conf",
         [](server_config_s& r) {
             r.installed[COMPONENT_JAVA] = 1;
             r.jdkDir = "/opt/jdk";
         }},
        {"obj-jdk-without-java.conf", [](server_config_s& r) { r.jdkDir = "/opt/jdk"; }},
        {"obj-dns-nolog.conf", [](server_config_s& r) { r.dns = "nolog"; }},
        {"obj-every-override.conf", [](server_config_s& r) { setEveryOverride(r.objOverrides); }},
        {"obj-flex-overrides.conf",
         [](server_config_s& r) {
             r.objOverrides.flexInitParams = "format.access=\"%Ses->client.ip%\"";
             r.objOverrides.flexLogParams = "name=\"access\" note=\"%\"";
         }},
        {"obj-addlog-text.conf", [](server_config_s& r) { r.objOverrides.addLogText = "AddLog fn=own-log note=\"%s\"\n"; }},
    };
    for (const ObjCase& c : cases) {
        SCOPED_TRACE(c.golden);
        // A fresh copy for each case keeps overrides and component flags from carrying over to the
        // next. The copied pointers still refer to the same strings as the fixture's record.
        server_config_s caseRecord = record;
        // The blank in the path has to survive in each golden file.
        caseRecord.docRoot = "/srv/acme docs";
        c.setUp(caseRecord);
        ASSERT_EQ(message(create_obj(&caseRecord, tree.get())), "(null)");
        EXPECT_TRUE(matchesGolden(live("obj.conf"), c.golden, root.path()));
        EXPECT_EQ(readFile(copy("obj.conf")), readFile(live("obj.conf")));
    }
    EXPECT_TRUE(matchesGolden(live("obj.conf.clfilter"), "obj.conf.clfilter", root.path()));
    // Eight calls have added obj.conf to the same open tree, yet there is one entry and its
    // version is still 1.
    EXPECT_EQ(registrations(), (std::vector<std::string>{
                                   "obj.conf:https-acme/conf_bk/obj.conf:1:https-acme/config/obj.conf",
                               }));
}

TEST_F(InstanceFiles, EachWriteFailureHasItsText)
{
    // The config folder is missing: the cluster filter is the first file that cannot be written.
    std::string config = instance + "/config";
    // Works because the folder is still empty at this point; rmdir refuses a folder with files in
    // it.
    rmdir(config.c_str());
    EXPECT_EQ(message(create_tavrin(&record, tree.get())),
              "Cannot write to " + config + "/tavrin.conf.clfilter (No such file or directory)");
    EXPECT_EQ(message(create_obj(&record, tree.get())),
              "Cannot write to " + config + "/obj.conf.clfilter (No such file or directory)");
    // The filter is written before the ACL files are prepared, so a failure there leaves no
    // httpacl folder behind.
    EXPECT_FALSE(exists(root.path() + "/httpacl"));

    // The copy in conf_bk cannot be made.
    makeDirectories(config);
    std::string backups = instance + "/conf_bk";
    // A folder in the place of the copy makes opening it for writing fail, whatever rights the
    // user running the test has.
    makeDirectories(backups + "/tavrin.conf");
    EXPECT_EQ(message(create_tavrin(&record, tree.get())),
              "Cannot open file " + backups + "/tavrin.conf for writing (Is a directory)");

    // A tree that does not take the file.
    ADM_bkTree* readOnly = instADM_bk_initTree(root.path().c_str(), list.c_str(), 1);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(message(create_obj(&record, readOnly)), "Could not add obj.conf to backups");
    EXPECT_EQ(message(create_obj(&record, nullptr)), "Could not add obj.conf to backups");
    // This tree is a plain pointer outside the fixture's unique_ptr, so it has to be closed by
    // hand.
    instADM_bk_done(readOnly);
}

TEST_F(InstanceFiles, AFullDiskIsReportedAndLeavesTheOldFileWhole)
{
    record.objOverrides.extraAtEnd = nullptr;
    writeFile(live("obj.conf"), "the old obj.conf\n");
    // With its line end this one override is 8193 bytes long, so obj.conf must exceed the limit of
    // 4096, while the small cluster filter still fits.
    std::string big(8192, 'x');
    big += "\n";
    record.objOverrides.extraAtEnd = big.c_str();
    // The callback compares the text itself and passes the outcome on as a number, 0 for the
    // expected message.
    int failed = withFileSizeLimit(4096, [this] {
        std::string text = message(create_obj(&record, tree.get()));
        return text == "Cannot write to " + live("obj.conf") + " (File too large)" ? 0 : 1;
    });
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(readFile(live("obj.conf")), "the old obj.conf\n");
    // The filter is there because it is written before obj.conf. No partly written file may remain
    // beside the old one.
    EXPECT_EQ(entries(instance + "/config"), (std::vector<std::string>{"obj.conf", "obj.conf.clfilter"}));
}

TEST_F(InstanceFiles, ALinkPlantedWhereAFileIsWrittenIsReplacedNotFollowed)
{
    std::string victim = dir / "victim";
    writeFile(victim, "victim\n");
    // The four links stand where a live file, a cluster filter and a backup copy are written, and
    // all lead to the same file, so one comparison shows whether any of them was written through.
    for (const std::string& link : {live("tavrin.conf"), live("tavrin.conf.clfilter"), copy("tavrin.conf"),
                                    live("obj.conf")}) {
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    }
    // A dangling link where the ACL file would go counts as a file there: nothing is written
    // through it.
    makeDirectories(root.path() + "/httpacl");
    // The target does not exist, so a check that follows links would take the ACL file for missing
    // and create the target.
    ASSERT_EQ(symlink((dir / "planted.acl").c_str(), acl("generated").c_str()), 0);

    ASSERT_EQ(message(create_tavrin(&record, tree.get())), "(null)");
    ASSERT_EQ(message(create_obj(&record, tree.get())), "(null)");
    EXPECT_EQ(readFile(victim), "victim\n");
    EXPECT_FALSE(exists(dir / "planted.acl"));
    struct stat info;
    for (const std::string& path : {live("tavrin.conf"), live("tavrin.conf.clfilter"), copy("tavrin.conf"),
                                    live("obj.conf")}) {
        // lstat does not follow links, so a regular file here means the link itself was replaced.
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << path;
    }
}

class HomePage : public ServerTreeTest {
protected:
    // Not created here, so the first call of make_homepage finds a new document root and has to
    // make the folder.
    std::string docs = dir / "root/docs";
};

TEST_F(HomePage, ANewDocumentRootGetsTheListedPages)
{
    // The record keeps just a pointer, so the string must outlive the calls that use it and stay
    // unchanged meanwhile.
    record.docRoot = docs.c_str();
    ASSERT_EQ(message(make_homepage(root.path().c_str(), &record)), "(null)");
    EXPECT_EQ(entries(docs), (std::vector<std::string>{"banner.gif", "index.html"}));
    EXPECT_EQ(readFile(docs + "/index.html"), "<HTML>welcome</HTML>\n");
    EXPECT_EQ(readFile(docs + "/banner.gif"), "GIF89a");
    EXPECT_EQ(modeOf(docs), 0755u);
    EXPECT_EQ(modeOf(docs + "/index.html"), 0644u);
    // Giving files to another user takes root rights, so the owner is checked only when the test
    // has them.
    if (runningAsRoot()) {
        EXPECT_EQ(ownerOf(docs), nobodyUid());
        EXPECT_EQ(ownerOf(docs + "/banner.gif"), nobodyUid());
    }
}

TEST_F(HomePage, ADocumentRootWithAHomePageIsLeftAsItIs)
{
    // Either name alone is enough to make the folder count as having a home page.
    for (const char* page : {"index.html", "home.html"}) {
        TempDir own;
        std::string docRoot = own / "docs";
        makeDirectories(docRoot);
        writeFile(docRoot + "/" + page, "mine\n");
        record.docRoot = docRoot.c_str();
        ASSERT_EQ(message(make_homepage(root.path().c_str(), &record)), "(null)");
        EXPECT_EQ(entries(docRoot), (std::vector<std::string>{page}));
        EXPECT_EQ(readFile(docRoot + "/" + page), "mine\n");
        if (runningAsRoot()) {
            // The test made the folder as root, and it must not have been handed over to the
            // server user.
            EXPECT_EQ(ownerOf(docRoot), 0u);
        }
    }
}

TEST_F(HomePage, PagesTheServerLacksArePassedOverAndFailuresHaveTheirTexts)
{
    record.docRoot = docs.c_str();
    // missing.html has no source file and is passed over without an error. The lines end in CR LF,
    // so the carriage return has to be dropped before index.html can be found.
    writeFile(root.misc("docs.lst"), "missing.html\r\nindex.html\r\n");
    ASSERT_EQ(message(make_homepage(root.path().c_str(), &record)), "(null)");
    EXPECT_EQ(entries(docs), (std::vector<std::string>{"index.html"}));

    TempDir other;
    // A new folder is needed because docs now has an index.html, and a root with a home page is
    // left alone.
    std::string otherDocs = other / "docs";
    record.docRoot = otherDocs.c_str();
    unlink(root.misc("docs.lst").c_str());
    EXPECT_EQ(message(make_homepage(root.path().c_str(), &record)),
              "Cannot open " + root.misc("docs.lst") + " for reading (No such file or directory)");

    writeFile(other / "file", "");
    // The parent is a regular file, so the failure is Not a directory, even for root.
    std::string underAFile = other / "file/docs";
    record.docRoot = underAFile.c_str();
    EXPECT_EQ(message(make_homepage(root.path().c_str(), &record)),
              "mkdir " + underAFile + " failed (Not a directory)");
    record.docRoot = "docs";
    EXPECT_EQ(message(make_homepage(root.path().c_str(), &record)), "Document root must be an absolute path.");

    record.docRoot = docs.c_str();
    // Asked for directly, a page without a source file is an error, while make_homepage passes
    // over such a page in its list.
    EXPECT_EQ(message(copy_homepage_file(root.path().c_str(), &record, "nothing.html")),
              "Cannot open " + root.misc("nothing.html") + " for reading (No such file or directory)");
}

TEST(KeyLists, AreMadeEmptyOnlyWhenMissing)
{
    TempDir dir;
    server_config_s record{};
    makeDirectories(dir / "Keys");
    makeDirectories(dir / "Certs");
    ASSERT_EQ(message(create_keys(dir.path().c_str(), &record)), "(null)");
    ASSERT_EQ(message(create_certs(dir.path().c_str(), &record)), "(null)");
    EXPECT_EQ(readFile(dir / "Keys/keys.conf"), "");
    EXPECT_TRUE(exists(dir / "Certs/certs.conf"));

    writeFile(dir / "Keys/keys.conf", "a key\n");
    unlink((dir / "Certs/certs.conf").c_str());
    // The link leads nowhere, but it counts as an existing list. If create_certs followed it, the
    // file elsewhere would appear.
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "Certs/certs.conf").c_str()), 0);
    ASSERT_EQ(message(create_keys(dir.path().c_str(), &record)), "(null)");
    ASSERT_EQ(message(create_certs(dir.path().c_str(), &record)), "(null)");
    EXPECT_EQ(readFile(dir / "Keys/keys.conf"), "a key\n");
    EXPECT_FALSE(exists(dir / "elsewhere"));

    // The Keys folder is not made on demand; without it the call fails and names the list it could
    // not write.
    EXPECT_EQ(message(create_keys((dir / "none").c_str(), &record)),
              "Cannot write to " + (dir / "none/Keys/keys.conf") + " (No such file or directory)");
}

}  // namespace
