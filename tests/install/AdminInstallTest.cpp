// The administration server laid out end to end by installAdmin, with its generators, the
// writers of its administration files and the text helpers.
#include "ADM_bkTree.h"
#include "ServerInstall.h"
#include "ServerTreeSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

// These tests drive the administration server's installation from its small text helpers up to a
// full installAdmin run. The early tests call one generator or file writer at a time and compare
// the result with golden files, exact text and file modes. The later ones run installAdmin on a
// scratch server root whose scripts record their calls, then check the files, owners, backups and
// call order. Failure tests break one step at a time and check both the returned text and that
// later steps left no trace.
std::string shexp(const char* list)
{
    // The returned text is released with free, and a null result skips the deleter. Null is turned
    // into "(null)" so that it stays distinct from an empty string.
    std::unique_ptr<char, decltype(&std::free)> text(make_shexp(list), &std::free);
    return text ? text.get() : "(null)";
}

TEST(AdminTextHelpers, ShellExpressions)
{
    // Commas turn a list into alternatives inside parentheses, while a single entry gets none.
    // Blanks are dropped even inside an entry, so "a b" becomes "ab", and wildcards pass through.
    const std::pair<const char*, const char*> cases[] = {
        {"a.example.com, b.example.com", "(a.example.com|b.example.com)"},
        {"a.example.com", "a.example.com"},
        {"a b", "ab"},
        {"*.example.com,10.0.0.*", "(*.example.com|10.0.0.*)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shexp(c.first), c.second) << c.first;
    }
    EXPECT_EQ(shexp(nullptr), "(null)");
}

TEST(AdminTextHelpers, LdapUriEscapes)
{
    // Letters, digits and the marks - . / @ _ stay as they are; other characters here become a
    // percent sign and two uppercase hex digits. Escaping goes byte by byte, so the two bytes C3
    // A9 give "%C3%A9".
    const std::pair<const char*, const char*> cases[] = {
        {"o=x, c=US", "o%3Dx%2C%20c%3DUS"},
        {"-./09@AZ_az", "-./09@AZ_az"},
        {"%\"\xC3\xA9", "%25%22%C3%A9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The target starts with text of its own to show that escaping appends to it and leaves
        // what was there alone.
        std::string target = "ldap://h/";
        EXPECT_EQ(escape_ldap_uri(target, c.first), std::string("ldap://h/") + c.second) << c.first;
    }
}

TEST(AdminTextHelpers, Base64AndSlashes)
{
    // The lengths cover each padding case: one byte gives two signs and "==", two give three and
    // "=", three give four and none. The FF FE pair checks that high bytes are not sign-extended.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE", "//4="},
    };
    for (const auto& c : cases) {
        // The longest result, "Zm9vYmFy", takes eight characters and a terminator, so sixteen
        // bytes are enough.
        char target[16];
        int length = do_uuencode(reinterpret_cast<const unsigned char*>(c.first.data()), target,
                                 static_cast<int>(c.first.size()));
        EXPECT_STREQ(target, c.second) << c.first;
        // The returned length leaves out the terminator: 4 for "f", 0 for empty input.
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.second)));
    }

    char target[32];
    ConvertNtSlashesToUnix("C:\\Vantrope\\docs\\", target);
    EXPECT_STREQ(target, "C:/Vantrope/docs/");
    // Source and target may be the same buffer, as each character is replaced by exactly one. It
    // has to be an array, because a string literal must not be written to.
    char inPlace[] = "a\\b";
    ConvertNtSlashesToUnix(inPlace, inPlace);
    EXPECT_STREQ(inPlace, "a/b");
}

// One row: the expected golden file, then the directory arguments in the order CreateDbswitch
// takes them after the stream.
struct DbswitchCase {
    const char* golden;
    const char* url;
    const char* baseDN;
    const char* bindDN;
    const char* bindPassword;
};

TEST(AdminFiles, DbswitchForEachKindOfDirectory)
{
    // A null URL or an empty base DN each lead to the "none" file, even when the other values are
    // set. With both present, an empty bind DN selects the file without bind data.
    const DbswitchCase cases[] = {
        {"dbswitch-none.conf", nullptr, "o=acme", "cn=admin", "secret"},
        {"dbswitch-none.conf", "ldap://ldap.example.com:389", "", nullptr, nullptr},
        {"dbswitch-url.conf", "ldap://ldap.example.com:389", "o=Acme Widgets, c=US", "", nullptr},
        {"dbswitch-bind.conf", "ldap://ldap.example.com:389", "o=acme", "cn=Directory Manager", "s3cret%"},
    };
    TempDir dir;
    for (const DbswitchCase& c : cases) {
        SCOPED_TRACE(c.golden);
        std::string path = dir / "dbswitch.conf";
        // Mode "w" truncates, so every row can reuse the same path without leftovers from the row
        // before.
        FILE* stream = std::fopen(path.c_str(), "w");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(CreateDbswitch(nullptr, stream, c.url, c.baseDN, c.bindDN, c.bindPassword), 0);
        // Closed before the comparison, since buffered text may not have reached the file until
        // then.
        std::fclose(stream);
        EXPECT_TRUE(matchesGolden(path, c.golden, dir.path()));
    }
    // Writes to /dev/full fail for lack of space, but short text normally waits in the stdio
    // buffer. Getting -1 here therefore needs the stream flushed or checked before CreateDbswitch
    // returns, not at the fclose below.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(CreateDbswitch(nullptr, full, nullptr, nullptr, nullptr, nullptr), -1);
    std::fclose(full);
}

// Gives each test an empty root that holds only the administration server's config folder. The
// members depend on dir and must stay declared after it.
class AdminFilesOnRoot : public ::testing::Test {
protected:
    TempDir dir;
    std::string root = dir.path();
    std::string config = dir / "https-admserv/config";
    void SetUp() override
    {
        // Fixes the mask so the mode checks do not depend on the caller's environment: 0666 less
        // 022 is 0644, and 0777 less 022 is 0755.
        umask(022);
        makeDirectories(config);
    }
};

TEST_F(AdminFilesOnRoot, VtAdminConfWithAndWithoutItsLists)
{
    // The CreateAdmin functions return 1 for success and 0 for failure, unlike CreateDbswitch with
    // 0 and -1, or set_servers_lst_entry with null and a message.
    ASSERT_EQ(CreateAdminVtAdminConfFile(root.c_str(), "acme.example.com", "8888", "nobody", "a.example.com, b.example.com",
                                         "10.0.0.1,10.0.0.2", "25"),
              1);
    EXPECT_TRUE(matchesGolden(config + "/vt-admin.conf", "vt-admin-lists.conf", root));
    // Written over the longer file from the first call, so this also shows that the old content is
    // replaced. An empty list and a null one give the same result.
    ASSERT_EQ(CreateAdminVtAdminConfFile(root.c_str(), "acme.example.com", "8888", "nobody", "", nullptr, nullptr), 1);
    EXPECT_TRUE(matchesGolden(config + "/vt-admin.conf", "vt-admin-plain.conf", root));
    EXPECT_EQ(modeOf(config + "/vt-admin.conf"), 0644u);
    EXPECT_EQ(CreateAdminVtAdminConfFile((dir / "none").c_str(), "a", "1", "u", nullptr, nullptr, nullptr), 0);
}

TEST_F(AdminFilesOnRoot, ServersListGetsItsLineOnce)
{
    std::string list = config + "/servers.lst";
    EXPECT_EQ(CreateAdminServersLstFile(root.c_str()), 1);
    // The second call finds its own line and adds nothing, yet still reports success.
    EXPECT_EQ(CreateAdminServersLstFile(root.c_str()), 1);
    EXPECT_EQ(readFile(list), "https:Vantrope Brevenor Server\n");

    // The line is compared whole, with its line end; a last line without one is not glued to.
    writeFile(list, "other:Other Server\nhttps:Vantrope Brevenor Server");
    // The last line lacks its line end and so does not count as a match. It is ended first, then
    // the full line is added, which leaves the title in the file twice.
    EXPECT_EQ(CreateAdminServersLstFile(root.c_str()), 1);
    EXPECT_EQ(readFile(list), "other:Other Server\nhttps:Vantrope Brevenor Server\nhttps:Vantrope Brevenor Server\n");

    unlink(list.c_str());
    // The link points at a path that does not exist; following it on creation would make that file
    // appear.
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), list.c_str()), 0);
    EXPECT_EQ(CreateAdminServersLstFile(root.c_str()), 0);
    EXPECT_FALSE(exists(dir / "elsewhere"));
    EXPECT_EQ(CreateAdminServersLstFile((dir / "none").c_str()), 0);
}

TEST_F(AdminFilesOnRoot, ServersListEntriesAreReplacedOrAdded)
{
    std::string list = config + "/servers.lst";
    EXPECT_EQ(set_servers_lst_entry(root.c_str(), "https", "Vantrope Brevenor Server"), nullptr);
    EXPECT_EQ(readFile(list), "https:Vantrope Brevenor Server\n");
    // Two entries share the id "https" and both take the new title, while the line between them
    // stays in place. The percent signs in the stored and the new text check that neither is used
    // as a format string.
    writeFile(list, "https:Old Title\nother:Other %s Server\nhttps:Older Title");
    EXPECT_EQ(set_servers_lst_entry(root.c_str(), "https", "New 100% Title"), nullptr);
    EXPECT_EQ(readFile(list), "https:New 100% Title\nother:Other %s Server\nhttps:New 100% Title\n");
    // An id not found in the list is appended after the existing lines.
    EXPECT_EQ(set_servers_lst_entry(root.c_str(), "more", "More"), nullptr);
    EXPECT_EQ(readFile(list), "https:New 100% Title\nother:Other %s Server\nhttps:New 100% Title\nmore:More\n");
    EXPECT_EQ(message(set_servers_lst_entry((dir / "none").c_str(), "https", "T")),
              "Cannot write to " + (dir / "none/https-admserv/config/servers.lst") + " (No such file or directory).");
}

TEST_F(AdminFilesOnRoot, LogsFolderAdmpwCopyAndTheLocalDirectory)
{
    EXPECT_EQ(CreateAdminLogsDirectory(root.c_str()), 1);
    EXPECT_EQ(modeOf(dir / "https-admserv/logs"), 0755u);
    // A regular file standing in for the root makes creating anything beneath it fail, even for
    // root, whom permission bits would not stop.
    writeFile(dir / "blocker", "");
    EXPECT_EQ(CreateAdminLogsDirectory((dir / "blocker").c_str()), 0);
    EXPECT_EQ(CreateAdminAdmpwFile(), 1);

    makeDirectories(dir / "old");
    // Only the first line is carried over. The copy is private to its owner with mode 0600,
    // although the source was written without asking for that.
    writeFile(dir / "old/admpw", "admin:{SHA}0DPiKuNIrrVmD8IUCuw1hQxNqZc=\nsecond line\n");
    EXPECT_EQ(CopyAdminAdmpwFile(root.c_str(), (dir / "old").c_str()), 1);
    EXPECT_EQ(readFile(config + "/admpw"), "admin:{SHA}0DPiKuNIrrVmD8IUCuw1hQxNqZc=\n");
    EXPECT_EQ(modeOf(config + "/admpw"), 0600u);
    // An empty source counts as a failure, just like a missing one.
    writeFile(dir / "old/admpw", "");
    EXPECT_EQ(CopyAdminAdmpwFile(root.c_str(), (dir / "old").c_str()), 0);
    EXPECT_EQ(CopyAdminAdmpwFile(root.c_str(), (dir / "missing").c_str()), 0);

    EXPECT_EQ(CreateLdapDefaultSwitch(root.c_str()), 1);
    EXPECT_TRUE(matchesGolden(dir / "userdb/ldap/config/lcache.conf", "lcache.conf", root));
    EXPECT_EQ(modeOf(dir / "userdb/ldap/db"), 0755u);
    EXPECT_EQ(CreateLdapDefaultSwitch((dir / "blocker").c_str()), 0);
}

// Adds to the shared server tree the administration folder and the calls its scripts should
// produce. The folder's path is built from the base class's root, which exists by then.
class InstallAdmin : public ServerTreeTest {
protected:
    std::string admin = root.path() + "/https-admserv";
    std::vector<std::string> expectedMakeScriptCalls(const std::string& folder) const
    {
        // Each expected entry is the argument count followed by every argument in brackets, so a
        // path split at a blank would change the number. The variables in LD_LIBRARY_PATH stay
        // unexpanded, as they are meant for the generated start script.
        std::string misc = root.misc("");
        return {
            "7[ROOT=" + root.path() + "][BIN=brevenor-watchdog][SUBDIR=" + folder +
                "][NAME=https][LD_LIBRARY_PATH=${SERVER_ROOT}/bin/${PRODUCT_NAME}/lib:${LD_LIBRARY_PATH}][" + misc +
                "start][" + folder + "/start]",
            "3[SUBDIR=" + folder + "][" + misc + "stop][" + folder + "/stop]",
            "3[SUBDIR=" + folder + "][" + misc + "restart][" + folder + "/restart]",
        };
    }
};

TEST_F(InstallAdmin, LaysOutTheAdministrationServer)
{
    ASSERT_EQ(message(installAdmin(&record)), "(null)");

    for (const std::string& folder : {at("alias"), admin, admin + "/config", admin + "/conf_bk", admin + "/logs",
                                      at("userdb"), at("httpacl")}) {
        EXPECT_EQ(modeOf(folder), 0755u) << folder;
    }
    // Compared as a whole list, so the order start, stop, restart is checked along with the
    // arguments.
    EXPECT_EQ(root.makeScriptCalls(), expectedMakeScriptCalls(admin));
    EXPECT_EQ(readFile(admin + "/start"), "#!/bin/sh\n# from " + root.misc("start") + "\n");
    EXPECT_EQ(readFile(admin + "/restart"), "#!/bin/sh\n# from " + root.misc("restart") + "\n");
    EXPECT_EQ(readFile(admin + "/rotate"), readFile(root.misc("rotate")));
    EXPECT_EQ(modeOf(admin + "/rotate"), 0755u);

    // No line end here, unlike the copy made by CopyAdminAdmpwFile, which keeps the one from its
    // source line.
    EXPECT_EQ(readFile(admin + "/config/admpw"), "admin:{SHA}0DPiKuNIrrVmD8IUCuw1hQxNqZc=");
    EXPECT_TRUE(matchesGolden(at("userdb/dbswitch.conf"), "dbswitch-none.conf", root.path()));
    for (const std::string& secret : {admin + "/config/admpw", at("userdb/dbswitch.conf")}) {
        EXPECT_EQ(modeOf(secret), 0600u) << secret;
        // Only root can give a file to another user, so ownership is checked just for that case;
        // the mode checks hold for everyone.
        if (runningAsRoot()) {
            EXPECT_EQ(ownerOf(secret), nobodyUid()) << secret;
        }
    }
    if (runningAsRoot()) {
        EXPECT_EQ(ownerOf(admin + "/logs"), nobodyUid());
    }
    EXPECT_EQ(readFile(admin + "/config/servers.lst"), "https:Vantrope Brevenor Server\n");

    EXPECT_TRUE(matchesGolden(admin + "/config/tavrin.conf", "admin-tavrin.conf", root.path(), test.port));
    EXPECT_TRUE(matchesGolden(admin + "/config/obj.conf", "admin-obj.conf", root.path()));
    EXPECT_TRUE(matchesGolden(admin + "/config/tavrin.conf.clfilter", "tavrin.conf.clfilter", root.path()));
    EXPECT_TRUE(matchesGolden(admin + "/config/obj.conf.clfilter", "obj.conf.clfilter", root.path()));
    EXPECT_TRUE(matchesGolden(at("httpacl/generated.https-admserv.acl"), "admin.acl", root.path()));
    // The working copy of the access list must start out identical to the generated one, because
    // the backup list below names the first as the saved form of the second.
    EXPECT_EQ(readFile(at("httpacl/genwork.https-admserv.acl")), readFile(at("httpacl/generated.https-admserv.acl")));
    EXPECT_TRUE(matchesGolden(at("httpacl/admin-denymsg.html"), "admin-denymsg.html", root.path()));
    for (const char* file : {"tavrin.conf", "obj.conf", "mime.types"}) {
        EXPECT_EQ(readFile(admin + "/conf_bk/" + file), readFile(admin + "/config/" + file)) << file;
        EXPECT_EQ(modeOf(admin + "/conf_bk/" + file), 0644u) << file;
    }
    EXPECT_EQ(readFile(admin + "/config/mime.types"), readFile(root.misc("mime.types")));
    // The access list is backed up from httpacl, while the other three files have their copies in
    // conf_bk. The paths are compared relative to the server root.
    EXPECT_EQ(listedFiles(root.path(), admin + "/conf_bk/backups.conf"),
              (std::vector<std::string>{
                  "https-admserv.acl:httpacl/genwork.https-admserv.acl:1:httpacl/generated.https-admserv.acl",
                  "tavrin.conf:https-admserv/conf_bk/tavrin.conf:1:https-admserv/config/tavrin.conf",
                  "obj.conf:https-admserv/conf_bk/obj.conf:1:https-admserv/config/obj.conf",
                  "mime.types:https-admserv/conf_bk/mime.types:1:https-admserv/config/mime.types",
              }));

    for (const char* name : {"gateway.conf", "gateway-search.conf", "gateway-entry.conf", "gateway-templates.conf",
                             "gateway-locale.conf"}) {
        EXPECT_EQ(readFile(admin + "/config/" + name), readFile(root.misc(name))) << name;
    }
    EXPECT_EQ(readFile(at("userdb/certmap.conf")), readFile(root.misc("certmap.conf")));
    EXPECT_TRUE(matchesGolden(admin + "/config/vt-cron.conf", "vt-cron.conf", root.path()));
    EXPECT_EQ(readFile(admin + "/config/cron.conf"), "\n");
    EXPECT_TRUE(matchesGolden(at("startconsole"), "startconsole", root.path(), test.port));
    EXPECT_EQ(modeOf(at("startconsole")), 0755u);

    EXPECT_EQ(readFile(at("setup/installed.pkg")), "1:0:0:0:0:0:0:0:");
    // Two calls with two arguments each, in this order; the tests for failed installations expect
    // this list to stay empty.
    EXPECT_EQ(root.calls(), (std::vector<std::string>{"2[-a][" + root.path() + "]", "2[-s][" + root.path() + "]"}));

    // Installed once, a second run does nothing at all.
    record.installed[COMPONENT_SVRCORE] = 1;
    // Deleting a file that the first run made exposes a second run that does any work: the file
    // would return, and the script calls would exceed three.
    unlink(at("startconsole").c_str());
    ASSERT_EQ(message(installAdmin(&record)), "(null)");
    EXPECT_FALSE(exists(at("startconsole")));
    EXPECT_EQ(root.makeScriptCalls().size(), 3u);
}

TEST_F(InstallAdmin, OptionalFieldsAndOverridesInTheAdministrationFiles)
{
    // Optional values are set or cleared together here. Several contain percent signs, which have
    // to reach the files unchanged rather than be read as format directives.
    record.dns = "nolog";
    record.mailHost = nullptr;
    record.errorLog = "/var/log/admin-errors";
    record.certFile = "alias/admin-cert.db";
    record.keyFile = "alias/admin-key.db";
    record.ciphers = "+des";
    record.ssl3Ciphers = "+rsa_des_sha";
    record.extraConfig = "Init fn=say text=\"100% %s\"\n";
    record.objOverrides.flexInitParams = "format.access=\"%Ses->client.ip%\"";
    record.objOverrides.extraInit = "Init fn=extra note=\"%d\"\n";
    record.dirURL = "ldap://ldap.example.com:389";
    record.dirBaseDN = "o=acme";
    record.dirBindDN = "cn=Directory Manager";
    record.dirBindPassword = "s3cret%";
    ASSERT_EQ(message(installAdmin(&record)), "(null)");
    EXPECT_TRUE(matchesGolden(admin + "/config/tavrin.conf", "admin-tavrin-all-fields.conf", root.path(), test.port));
    EXPECT_TRUE(matchesGolden(admin + "/config/obj.conf", "admin-obj-overrides.conf", root.path()));
    EXPECT_TRUE(matchesGolden(at("userdb/dbswitch.conf"), "dbswitch-bind.conf", root.path()));
}

TEST_F(InstallAdmin, AServerRootAShellWouldInterpretReachesMakeScriptAsOneWord)
{
    TempDir other;
    // The root's name holds blanks, a semicolon and a command substitution, each of which a shell
    // would act on if the path were passed unquoted.
    ServerTreeRoot odd(other / "a root; $(touch pwned)");
    TestRecord oddTest(odd.path());
    ASSERT_EQ(message(installAdmin(&oddTest.record)), "(null)");
    std::string folder = odd.path() + "/https-admserv";
    std::vector<std::string> calls = odd.makeScriptCalls();
    ASSERT_EQ(calls.size(), 3u);
    // The stop call is checked because its list is short. A count of 3 shows that the blanks in
    // the path did not split an argument.
    EXPECT_EQ(calls[1], "3[SUBDIR=" + folder + "][" + odd.misc("stop") + "][" + folder + "/stop]");
    EXPECT_TRUE(exists(folder + "/stop"));
    // A substitution that ran would create the file in the current directory, so both that place
    // and the parent of the odd root are checked.
    EXPECT_FALSE(exists("pwned"));
    EXPECT_FALSE(exists(other / "pwned"));
    // startconsole quotes what a shell would take apart.
    EXPECT_EQ(fileLines(odd.path() + "/startconsole")[1], "'" + folder + "/start'");
}

TEST_F(InstallAdmin, AFailingMakeScriptStopsTheInstallation)
{
    root.failMakeScript("stop");
    EXPECT_EQ(message(installAdmin(&record)), "Problem creating " + admin + "/stop");
    // start succeeded and stop was attempted, which makes two; restart is never tried, and rotate,
    // which comes later, is not copied.
    EXPECT_EQ(root.makeScriptCalls().size(), 2u);
    EXPECT_FALSE(exists(admin + "/rotate"));
    EXPECT_FALSE(exists(at("setup/installed.pkg")));
    EXPECT_TRUE(root.calls().empty());

    TempDir other;
    ServerTreeRoot noPerl(other / "root");
    TestRecord noPerlTest(noPerl.path());
    // Without the interpreter the very first script cannot be made, so the message names start.
    unlink((noPerl.path() + "/bin/https/perl/perl").c_str());
    EXPECT_EQ(message(installAdmin(&noPerlTest.record)), "Problem creating " + noPerl.path() + "/https-admserv/start");
}

TEST_F(InstallAdmin, AdministratorsThatWouldBreakAdmpwAreRefused)
{
    // Missing and empty values are refused, as are user names holding a colon, a quote or a line
    // break. A colon would shift the border between name and hash in admpw, and a line break would
    // start a second entry.
    struct Case {
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {nullptr, "admin"}, {"", "admin"}, {"admin", nullptr}, {"admin", ""},
        {"ad:min", "admin"}, {"ad\"min", "admin"}, {"ad\nmin", "admin"},
    };
    for (const Case& c : cases) {
        // The null check is needed because the trace text is built from the pointer.
        SCOPED_TRACE(c.user != nullptr ? c.user : "(null)");
        // A new root for each case keeps files from an earlier row from affecting the checks that
        // nothing was written.
        TempDir other;
        ServerTreeRoot fresh(other / "root");
        TestRecord freshTest(fresh.path());
        freshTest.record.adminUser = c.user;
        freshTest.record.adminPassword = c.password;
        EXPECT_EQ(message(installAdmin(&freshTest.record)), "Problem creating admpw file");
        EXPECT_FALSE(exists(fresh.path() + "/https-admserv/config/admpw"));
        // The access lists come after admpw in the installation, so their folder must not exist
        // yet.
        EXPECT_FALSE(exists(fresh.path() + "/httpacl"));
    }
}

// The failures follow each other on one root: each step is broken, its text checked, and the cause
// removed so that the next run gets further. Rearranging the blocks could let an earlier fault
// hide a later one.
TEST_F(InstallAdmin, EachFailureHasItsText)
{
    // Creating config beneath a regular file gives "Not a directory", so the message names the
    // subfolder and not the folder itself.
    writeFile(admin, "a file where the folder goes");
    EXPECT_EQ(message(installAdmin(&record)), "mkdir " + admin + "/config failed (Not a directory)");
    unlink(admin.c_str());

    record.dirURL = "ldap://h\nrogue line";
    // The base DN has to be set as well, since an empty one selects the form without a directory
    // and the line break in the URL would go unnoticed.
    record.dirBaseDN = "o=acme";
    EXPECT_EQ(message(installAdmin(&record)), "Problem creating dbswitch.conf");
    record.dirURL = nullptr;

    unlink(root.misc("rotate").c_str());
    EXPECT_EQ(message(installAdmin(&record)),
              "Cannot open " + root.misc("rotate") + " for reading (No such file or directory)");
    writeFile(root.misc("rotate"), "#!/bin/sh\n");

    unlink(root.misc("gateway-locale.conf").c_str());
    EXPECT_EQ(message(installAdmin(&record)),
              "Cannot open " + root.misc("gateway-locale.conf") + " for reading (No such file or directory)");
    writeFile(root.misc("gateway-locale.conf"), "");

    unlink(root.misc("mime.types").c_str());
    EXPECT_EQ(message(installAdmin(&record)),
              "Cannot open " + root.misc("mime.types") + " for reading (No such file or directory)");
    writeFile(root.misc("mime.types"), "");

    record.machineName = "acme.example.com\nUser root";
    EXPECT_EQ(message(installAdmin(&record)), "You used a control character in your machine name.");
    record.machineName = "acme.example.com";

    // The host name passed here carries the "$" that the message then reports as part of the
    // server id.
    set_defaults(root.path().c_str(), "ac$me.example.com", &record);
    EXPECT_EQ(message(installAdmin(&record)),
              "You used a shell-specific character in your server id (the character was $).");
    EXPECT_FALSE(exists(at("setup/installed.pkg")));
}

TEST_F(InstallAdmin, AnExistingStartConsoleIsKeptAndNoLinkIsFollowed)
{
    // Both the text and the unusual mode 0700 are checked afterwards, since a rewrite or a later
    // chmod to 0755 would each break the site's own file.
    writeFile(at("startconsole"), "#!/bin/sh\n# the site's own console\n", 0700);
    std::string victim = dir / "victim";
    writeFile(victim, "victim\n");
    makeDirectories(admin + "/config");
    makeDirectories(at("userdb"));
    // Each link sits where the installation writes a file. The run must succeed with the victim
    // unchanged, so the link itself gives way to a new file instead of being written through.
    for (const std::string& link :
         {admin + "/config/admpw", at("userdb/dbswitch.conf"), admin + "/config/tavrin.conf", admin + "/rotate"}) {
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0) << link;
    }
    ASSERT_EQ(message(installAdmin(&record)), "(null)");
    EXPECT_EQ(readFile(at("startconsole")), "#!/bin/sh\n# the site's own console\n");
    EXPECT_EQ(modeOf(at("startconsole")), 0700u);
    EXPECT_EQ(readFile(victim), "victim\n");
    EXPECT_EQ(readFile(admin + "/config/admpw"), "admin:{SHA}0DPiKuNIrrVmD8IUCuw1hQxNqZc=");
    EXPECT_EQ(modeOf(admin + "/config/admpw"), 0600u);

    // A link planted as startconsole counts as one that exists: it is neither replaced nor followed.
    TempDir other;
    ServerTreeRoot linked(other / "root");
    TestRecord linkedTest(linked.path());
    // The link's target does not exist, so a check that follows links would take startconsole for
    // missing and create the planted file.
    ASSERT_EQ(symlink((other / "planted").c_str(), (linked.path() + "/startconsole").c_str()), 0);
    ASSERT_EQ(message(installAdmin(&linkedTest.record)), "(null)");
    EXPECT_FALSE(exists(other / "planted"));

    // servers.lst is read before it is rewritten: a link there is refused, not read.
    TempDir third;
    ServerTreeRoot listed(third / "root");
    TestRecord listedTest(listed.path());
    std::string list = listed.path() + "/https-admserv/config/servers.lst";
    makeDirectories(listed.path() + "/https-admserv/config");
    ASSERT_EQ(symlink(victim.c_str(), list.c_str()), 0);
    // The text is the system's message for ELOOP, which an open that refuses links reports. Here
    // the run fails, unlike with the links above that are simply replaced.
    EXPECT_EQ(message(installAdmin(&listedTest.record)),
              "Cannot write to " + list + " (Too many levels of symbolic links).");
    EXPECT_EQ(readFile(victim), "victim\n");
}

TEST_F(InstallAdmin, AFullDiskIsReportedAndNothingIsRegistered)
{
    // With its line end this is 8193 bytes, twice the limit of 4096, so tavrin.conf alone is
    // pushed over it. The string must outlive the run because the record only holds a pointer to
    // it.
    std::string big(8192, 'x');
    big += "\n";
    record.extraConfig = big.c_str();
    // The text is compared inside the callback, which reports just a number: 0 for the expected
    // message, 1 for any other.
    int outcome = withFileSizeLimit(4096, [this] {
        std::string text = message(installAdmin(&record));
        return text == "Cannot write to " + admin + "/config/tavrin.conf (File too large)." ? 0 : 1;
    });
    EXPECT_EQ(outcome, 0);
    // The part that did fit must not be left behind as a cut-off configuration, nor may the backup
    // list mention it.
    EXPECT_FALSE(exists(admin + "/config/tavrin.conf"));
    EXPECT_EQ(readFile(admin + "/conf_bk/backups.conf"), "");
    EXPECT_FALSE(exists(at("setup/installed.pkg")));
    EXPECT_TRUE(root.calls().empty());
}

}  // namespace
