// The Java runtime's start file, the Java and servlet files of an instance, and when installJava
// and installWebPub configure what.
#include "ADM_bkTree.h"
#include "ComponentRootFixture.h"
#include "JavaConfig.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

// Runs the Java and web publishing installers against component roots and checks what they leave
// on disk. Most tests fill a server record, call an installer and compare the text it returns,
// where "(null)" is success, before looking at files, modes, the package list and the number of
// createIndex runs. The start file for the runtime comes from installJC, the files of one instance
// come from createJavaConfig, and installJava and installWebPub decide which instances are
// configured. Expected contents come from golden files with the root's path filled in, and the two
// installers share one decision table.
const char* const javaFiles[] = {"jvm12.conf", "servlets.properties", "rules.properties"};

TEST(JavaDirectories, TheJdkRuntimeWinsAndTheClassPathListsTheServerArchives)
{
    struct Case {
        const char* jdk;
        const char* jre;
        const char* runtime;
    } cases[] = {
        {"/opt/jdk", "/opt/jre", "/opt/jdk/jre"},
        {nullptr, "/opt/jre", "/opt/jre"},
        {"", "/opt/jre", "/opt/jre"},
        {"/opt/jdk", nullptr, "/opt/jdk/jre"},
        {nullptr, nullptr, ""},
    };
    // The root holds a literal %s. The loop below expects it unchanged in each archive path, so a
    // path that passed through a format call would fail here.
    server_config_s record{};
    set_defaults("/srv/r%s", "www.example.com", &record);
    for (const Case& c : cases) {
        record.jdkDir = c.jdk;
        record.jreDir = c.jre;
        // An empty JDK directory counts as none, just like a null one: both fall back to the JRE
        // directory. With neither set the answer is an empty string, not null.
        EXPECT_STREQ(get_vtbsjre(&record), c.runtime) << message(c.jdk) << " " << message(c.jre);
    }
    std::string classPath = get_vtbsclasspath(&record);
    std::string archives;
    size_t count = 0;
    // Walks the colon-separated entries. For "a.jar:b.jar" start goes 0, 6, then 12, one past the
    // length of 11, which ends the loop with a count of 2. On the last entry find gives npos, and
    // substr then takes the rest of the string.
    for (std::string::size_type start = 0; start <= classPath.size(); ++count) {
        std::string::size_type end = classPath.find(':', start);
        std::string path = classPath.substr(start, end - start);
        EXPECT_EQ(path.rfind("/srv/r%s/bin/https/jar/", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".jar") << path;
        start = end == std::string::npos ? classPath.size() + 1 : end + 1;
    }
    EXPECT_EQ(count, 8u);
}

TEST(InstallJC, WritesTheStartFileForTheJdkOrTheJreAlone)
{
    struct Case {
        const char* jdk;
        const char* jre;
        const char* golden;
    } cases[] = {
        {"/opt/jdk", "/opt/jre", "start-jre.jdk"},
        {nullptr, "/opt/jre", "start-jre.jre-only"},
        {"", "/opt/jre", "start-jre.jre-only"},
    };
    for (const Case& c : cases) {
        // The conversions in the root's name would garble the start file or its path if either
        // were used as a format string.
        ComponentRoot root("srv%s%d");
        root.record.jdkDir = c.jdk;
        root.record.jreDir = c.jre;
        EXPECT_EQ(message(installJC(&root.record)), "(null)");
        std::string start = root / "https-admserv/start-jre";
        EXPECT_EQ(readFile(start), golden(c.golden, root.root())) << c.golden;
        EXPECT_EQ(modeOf(start), lessUmask(0644));
        // One successful installation accounts for two createIndex runs. The decision table below
        // relies on the same number.
        EXPECT_EQ(root.createIndexRuns(), 2u);
        EXPECT_EQ(root.packageList(), "") << "jre is registered only when selected";
    }
}

// A new instance shares the runtime that is already set up, so installJC has nothing to write for
// it.
TEST(InstallJC, RegistersTheRuntimeWhenSelectedAndDoesNothingForANewInstance)
{
    ComponentRoot root;
    root.record.jreDir = "/opt/jre";
    root.record.selected[COMPONENT_JRE] = 1;
    EXPECT_EQ(message(installJC(&root.record)), "(null)");
    // Each component takes two characters, a digit and a colon, so the digit of component n sits
    // at index 2n. Here the only 1 is at index 2, the runtime's place.
    EXPECT_EQ(root.packageList(), "0:1:0:0:0:0:0:0:");

    // No JRE directory is set on this record, yet the call succeeds: the new-instance check comes
    // before the check for a directory.
    ComponentRoot fresh;
    fresh.record.newInstance = 1;
    EXPECT_EQ(message(installJC(&fresh.record)), "(null)");
    EXPECT_FALSE(exists(fresh / "https-admserv/start-jre"));
    EXPECT_EQ(fresh.createIndexRuns(), 0u);
}

TEST(InstallJC, FailureTexts)
{
    // Empty strings are refused before anything is written, and createIndex does not run.
    ComponentRoot root;
    root.record.jdkDir = "";
    root.record.jreDir = "";
    EXPECT_EQ(message(installJC(&root.record)), "JRE directory not specified.");
    EXPECT_EQ(root.createIndexRuns(), 0u);

    // Removing the administration server's directory makes the write itself fail. The error must
    // carry the full path and the system's reason, and createIndex must not run after it.
    ComponentRoot noAdmin("bare");
    std::filesystem::remove_all(noAdmin / "https-admserv");
    noAdmin.record.jreDir = "/opt/jre";
    EXPECT_EQ(message(installJC(&noAdmin.record)),
              "Could not write " + noAdmin.root() + "/https-admserv/start-jre (No such file or directory).");
    EXPECT_EQ(noAdmin.createIndexRuns(), 0u);
}

// The start file is read by /bin/sh: every value must come back as it was, and none may run.
TEST(InstallJC, ValuesComeBackFromTheShellAsGiven)
{
    // Between them these hold a blank, a single quote, both forms of command substitution, a
    // semicolon, a double quote, a backslash and printf conversions. Any of them would change the
    // value or run something if the quoting let it through.
    const char* const directories[] = {"/opt/java 1.2", "/opt/it's", "/opt/$(touch ran)", "/opt/`touch ran`;x",
                                       "/opt/a\"b\\c", "/opt/%s%d"};
    for (const char* jdk : directories) {
        ComponentRoot root("root with blank");
        root.record.jdkDir = jdk;
        ASSERT_EQ(message(installJC(&root.record)), "(null)");
        std::string start = root / "https-admserv/start-jre";
        // The word "sh" becomes $0 and the start file $1. The script sources that file and prints
        // the variables only if sourcing succeeded, so a syntax error shows up as a non-zero exit
        // status.
        ProgramResult run = runCapturing(
            {"/bin/sh", "-c", ". \"$1\" && printf '%s\\n%s\\n%s' \"$VTBS_JDK\" \"$VTBS_JRE\" \"$VTBS_CLASSPATH\"", "sh",
             start},
            root.root());
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        // For "/opt/it's" the first two lines must be "/opt/it's" and "/opt/it's/jre", followed by
        // the class path exactly as get_vtbsclasspath builds it.
        EXPECT_EQ(run.standardOutput, std::string(jdk) + "\n" + jdk + "/jre\n" + get_vtbsclasspath(&root.record))
            << jdk;
        EXPECT_FALSE(exists(root / "ran")) << jdk;
    }
    ComponentRoot plain;
    plain.record.jreDir = "/opt/jre 2";
    ASSERT_EQ(message(installJC(&plain.record)), "(null)");
    // The 39 characters are the whole first line with its newline. Without a JDK the file starts
    // directly with VTBS_JRE, and the blank is kept inside single quotes.
    EXPECT_EQ(readFile(plain / "https-admserv/start-jre").substr(0, 39), "VTBS_JRE='/opt/jre 2'; export VTBS_JRE\n");
}

// Opening the path for writing would follow the link and overwrite its target. The target must
// keep its text while the start file's path yields the generated content.
TEST(InstallJC, ALinkAtTheStartFileIsReplacedNotFollowed)
{
    ComponentRoot root;
    std::string elsewhere = root / "elsewhere";
    writeFile(elsewhere, "keep");
    ASSERT_EQ(symlink(elsewhere.c_str(), (root / "https-admserv/start-jre").c_str()), 0);
    root.record.jreDir = "/opt/jre";
    EXPECT_EQ(message(installJC(&root.record)), "(null)");
    EXPECT_EQ(readFile(elsewhere), "keep");
    EXPECT_EQ(readFile(root / "https-admserv/start-jre"), golden("start-jre.jre-only", root.root()));
}

// Gives each test a root with one instance, "www". A generated file exists twice: the live one
// under config and a copy under conf_bk, and the two helpers build those paths.
class JavaConfig : public ::testing::Test {
protected:
    // The root member is constructed before this body runs, so the instance can be added here.
    JavaConfig() { root.addInstance("www", objConfNaming(root / "docs")); }
    std::string config(const std::string& name) const { return root.instance("www") + "/config/" + name; }
    std::string copy(const std::string& name) const { return root.instance("www") + "/conf_bk/" + name; }

    ComponentRoot root{"srv%s"};
};

TEST_F(JavaConfig, WritesTheThreeFilesTheirCopiesTheirBackupsAndThePrivateFolders)
{
    ASSERT_EQ(message(createJavaConfig(&root.record)), "(null)");
    for (const char* name : javaFiles) {
        EXPECT_EQ(readFile(config(name)), golden(name, root.root())) << name;
        EXPECT_EQ(readFile(copy(name)), golden(name, root.root())) << name;
        EXPECT_EQ(modeOf(copy(name)), lessUmask(0644)) << name;
    }
    // An entry holds the file's name, its copy and its live path, both relative to the server
    // root. The order is that in which the generators run: jvm12.conf, servlets.properties,
    // rules.properties.
    EXPECT_EQ(root.backups("www"), (std::vector<std::string>{
                                       "jvm12.conf https-www/conf_bk/jvm12.conf https-www/config/jvm12.conf",
                                       "servlets.properties https-www/conf_bk/servlets.properties "
                                       "https-www/config/servlets.properties",
                                       "rules.properties https-www/conf_bk/rules.properties "
                                       "https-www/config/rules.properties",
                                   }));
    // The folders must belong to the server user. The assertion stops the test before a null entry
    // could be dereferenced below.
    const passwd* user = getpwnam(serverUserName().c_str());
    ASSERT_NE(user, nullptr);
    for (const char* folder : {"ClassCache", "SessionData"}) {
        std::string path = root.instance("www") + "/" + folder;
        // lstat does not follow links, so a link to a directory would fail the S_ISDIR check.
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        // The mask includes the set-id and sticky bits, so the mode must be exactly 0700, with
        // nothing left over.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
        EXPECT_EQ(info.st_uid, user->pw_uid) << folder;
        EXPECT_EQ(info.st_gid, user->pw_gid) << folder;
    }
}

TEST_F(JavaConfig, ExistingFoldersAreClosedToOthersAndRunningAgainChangesNoBackup)
{
    makeDirectories(root.instance("www") + "/ClassCache");
    // Starts from a folder that everyone may write to, with the sticky bit set. An existing folder
    // must be tightened to 0700, not just accepted because it is there.
    ASSERT_EQ(chmod((root.instance("www") + "/ClassCache").c_str(), 01777), 0);
    ASSERT_EQ(message(createJavaConfig(&root.record)), "(null)");
    EXPECT_EQ(modeOf(root.instance("www") + "/ClassCache"), 0700u);
    // The second run must leave the list identical byte for byte, so unchanged files add neither a
    // duplicate entry nor a further backup.
    std::string list = readFile(root.instance("www") + "/conf_bk/backups.conf");
    ASSERT_EQ(message(createJavaConfig(&root.record)), "(null)");
    EXPECT_EQ(readFile(root.instance("www") + "/conf_bk/backups.conf"), list);
}

TEST_F(JavaConfig, FailureTextsLeaveTheBackupListUnsaved)
{
    std::string list = root.instance("www") + "/conf_bk/backups.conf";

    // The list has to exist before the run. Without it the run stops before the private folders
    // are made.
    ASSERT_EQ(unlink(list.c_str()), 0);
    EXPECT_EQ(message(createJavaConfig(&root.record)), "Cannot create backup tree.");
    EXPECT_FALSE(exists(root.instance("www") + "/ClassCache"));
    // An empty list is enough to get past the first check, so the cases that follow reach their
    // own failures.
    writeFile(list, "");

    if (runningAsRoot()) {
        // The record holds only a pointer to the name. It is put back afterwards because the link
        // case below needs a user that exists.
        const char* user = root.record.serverUser;
        root.record.serverUser = "no-such-user-here";
        EXPECT_EQ(message(createJavaConfig(&root.record)),
                  "The server can't find user no-such-user-here, please create it.");
        EXPECT_FALSE(exists(root.instance("www") + "/ClassCache"));
        root.record.serverUser = user;
    }

    // A link planted where a private folder goes is neither followed nor given away.
    std::string target = root / "target";
    makeDirectories(target);
    // The mode is set explicitly so that the umask cannot affect it. A chmod to 0700 that went
    // through the link would then be visible on the target.
    ASSERT_EQ(chmod(target.c_str(), 0755), 0);
    ASSERT_EQ(symlink(target.c_str(), (root.instance("www") + "/SessionData").c_str()), 0);
    EXPECT_EQ(message(createJavaConfig(&root.record)),
              "mkdir " + root.instance("www") + "/SessionData failed (Too many levels of symbolic links)");
    EXPECT_EQ(modeOf(target), 0755u);
    ASSERT_EQ(unlink((root.instance("www") + "/SessionData").c_str()), 0);

    // Three failed runs have passed since the list was recreated as an empty file, or two when not
    // run as root, and none may have stored an entry.
    EXPECT_EQ(readFile(list), "");
}

// Each step of the three generators fails with its own text: a folder planted where a file goes
// stands in for a file that cannot be written. Nothing registered before it is saved.
TEST(JavaConfigSteps, EachStepFailsWithItsText)
{
    struct Case {
        const char* planted;  // under the instance directory
        const char* text;     // "@" stands for the instance directory
    } cases[] = {
        {"config/jvm12.conf", "Cannot write to @/config/jvm12.conf (Is a directory)"},
        {"conf_bk/jvm12.conf", "Cannot open file @/conf_bk/jvm12.conf for writing (Is a directory)"},
        {"conf_bk/jvm12.conf.1", "Could not add jvm.conf to backups"},
        {"config/servlets.properties", "Cannot write to @/config/servlets.properties (Is a directory)"},
        {"conf_bk/servlets.properties.1", "Could not add servlets.properties to backups"},
        {"config/rules.properties", "Cannot write to @/config/rules.properties (Is a directory)"},
        {"conf_bk/rules.properties", "Cannot open file @/conf_bk/rules.properties for writing (Is a directory)"},
        {"conf_bk/rules.properties.1", "Could not add rules.properties to backups"},
    };
    // Each case gets a fresh root, so files and folders from an earlier case cannot change where
    // the next one fails.
    for (const Case& c : cases) {
        ComponentRoot root;
        root.addInstance("www", objConfNaming(root / "docs"));
        makeDirectories(root.instance("www") + "/" + c.planted);
        std::string text = c.text;
        // Only texts that name a path contain the placeholder. "@/config/jvm12.conf" turns into
        // the full path below this root, while the "Could not add" texts are compared as they
        // stand.
        if (text.find('@') != std::string::npos) {
            text.replace(text.find('@'), 1, root.instance("www"));
        }
        EXPECT_EQ(message(createJavaConfig(&root.record)), text) << c.planted;
        // This matters most for the later rows: when rules.properties fails, the two files before
        // it have already been handled, yet the list on disk is still empty.
        EXPECT_EQ(readFile(root.instance("www") + "/conf_bk/backups.conf"), "") << c.planted;
    }
}

TEST(JavaConfigIds, AnIdThatBreaksTheBackupListIsRefused)
{
    ComponentRoot root;
    // The instance really exists under this id, so the failure comes from registering the backup
    // and not from a missing directory.
    root.addInstance("a:b", objConfNaming(root / "docs"));
    root.record.serverId = "a:b";
    EXPECT_EQ(message(createJavaConfig(&root.record)), "Could not add jvm.conf to backups");
    EXPECT_EQ(readFile(root.instance("a:b") + "/conf_bk/backups.conf"), "");
}

// A write that fails (the file-size limit stands in for a full disk) is reported, and the file
// it would have replaced stays whole.
TEST_F(JavaConfig, AFailedWriteIsReportedAndTheOldFileKept)
{
    // The old content is longer than the limit of 1000 bytes. Finding all 4096 characters
    // afterwards shows that the file was neither truncated nor partly overwritten.
    std::string old(4096, 'x');
    writeFile(config("servlets.properties"), old);
    std::string outcome = withFileSizeLimit(1000, [this] { return message(createJavaConfig(&root.record)); });
    EXPECT_EQ(outcome, "Cannot write to " + config("servlets.properties") + " (File too large)");
    EXPECT_EQ(readFile(config("servlets.properties")), old);
    EXPECT_EQ(readFile(config("jvm12.conf")), golden("jvm12.conf", root.root()));
    // No temporary file may remain, and rules.properties is absent because the run stops at the
    // first failure. The first file fits within the limit and stays in place.
    EXPECT_EQ(entries(root.instance("www") + "/config"),
              (std::vector<std::string>{"jvm12.conf", "obj.conf", "servlets.properties"}));
}

// The backup list is saved last: when that fails the run fails, and the old list stays. A long
// server id makes the list larger than any generated file, so the size limit catches it alone.
TEST(JavaConfigBackups, AListThatCannotBeSavedIsReported)
{
    ComponentRoot root;
    // With "https-" the directory name has 246 characters. Three entries naming it twice come to 6
    // x 246 = 1476 bytes before any file name is added, which takes the list over the limit of
    // 1500.
    std::string id(240, 'i');
    root.addInstance(id, objConfNaming(root / "docs"));
    // The record keeps the pointer, so id must outlive each use of the record and must not be
    // modified meanwhile.
    root.record.serverId = id.c_str();
    std::string outcome = withFileSizeLimit(1500, [&root] { return message(createJavaConfig(&root.record)); });
    std::string list = root.instance(id) + "/conf_bk/backups.conf";
    EXPECT_EQ(outcome, "Cannot write to " + list + " (File too large)");
    EXPECT_EQ(readFile(list), "");
    // The last generated file is complete, which places the failure after all three generators, in
    // saving the list.
    EXPECT_EQ(readFile(root.instance(id) + "/config/rules.properties"), golden("rules.properties", root.root()));
}

// The decision table of installJava and installWebPub: which instances get the component's
// files, whether the component is registered, and how often createIndex runs.
struct Decision {
    const char* name;
    int installed;
    int selected;
    int newInstance;
    // Ids of the instances that must have the component's file after the call; both "www" and
    // "other" are checked against it.
    std::set<std::string> configured;
    bool listed;  // setup/installed.pkg is written with the component
    size_t createIndexRuns;
};

// Without a new instance, an installed component means there is nothing to do. With one, the
// component must already be installed. Where work is done, selection widens it from the record's
// instance to every instance, and only then is the component listed.
const Decision decisions[] = {
    {"first installation, selected: every instance", 0, 1, 0, {"www", "other"}, true, 2},
    {"first installation, not selected: the record's instance", 0, 0, 0, {"www"}, false, 2},
    {"first installation, installed already: nothing", 1, 1, 0, {}, false, 0},
    {"first installation, installed, not selected: nothing", 1, 0, 0, {}, false, 0},
    {"new instance, installed: the new instance", 1, 0, 1, {"www"}, false, 2},
    {"new instance, installed and selected: every instance", 1, 1, 1, {"www", "other"}, true, 2},
    {"new instance, not installed: nothing", 0, 0, 1, {}, false, 0},
    {"new instance, not installed, selected: nothing", 0, 1, 1, {}, false, 0},
};

// Plays each decision on a fresh root with two instances. The marker is a file the component
// writes under config, so its presence tells whether an instance was configured.
void runDecisions(int component, const char* marker, const char* (*install)(server_config_s*))
{
    for (const Decision& d : decisions) {
        ComponentRoot root;
        root.addInstance("www", objConfNaming(root / "docs"));
        root.addInstance("other", objConfNaming(root / "docs-other"));
        // With the runtime marked as installed, installJava does not set it up first, which would
        // add two more createIndex runs.
        root.record.installed[COMPONENT_JRE] = 1;
        root.record.installed[component] = d.installed;
        root.record.selected[component] = d.selected;
        root.record.newInstance = d.newInstance;
        EXPECT_EQ(message(install(&root.record)), "(null)") << d.name;
        for (const char* id : {"www", "other"}) {
            EXPECT_EQ(exists(root.instance(id) + "/config/" + marker), d.configured.count(id) == 1)
                << d.name << ": " << id;
        }
        // The administration server has an https- directory too, but it must not be taken for an
        // instance when every instance is configured.
        EXPECT_FALSE(exists(root / "https-admserv/config/" + marker)) << d.name;
        // Configuring only the record's instance does not mark the component installed: the second
        // row writes files for "www" and still expects 0.
        EXPECT_EQ(root.record.installed[component], d.installed || d.listed ? 1 : 0) << d.name;
        std::string expectedList = "0:1:0:0:0:0:0:0:";
        // The list starts with the runtime's digit set, and the component's own is added. A
        // component numbered 2 would change index 4, giving "0:1:1:0:0:0:0:0:".
        expectedList[2 * static_cast<size_t>(component)] = '1';
        EXPECT_EQ(root.packageList(), d.listed ? expectedList : "") << d.name;
        EXPECT_EQ(root.createIndexRuns(), d.createIndexRuns) << d.name;
        // Configuring "other" as well must leave the record naming the instance it came with.
        EXPECT_STREQ(root.record.serverId, "www") << d.name;
    }
}

TEST(InstallJava, DecisionTable)
{
    runDecisions(COMPONENT_JAVA, "jvm12.conf", installJava);
}

TEST(InstallWebPub, DecisionTable)
{
    runDecisions(COMPONENT_WEBPUB, "webpub.conf", installWebPub);
}

TEST(InstallJava, WithoutAJavaRuntimeTheRuntimeIsInstalledFirst)
{
    ComponentRoot root;
    root.addInstance("www", objConfNaming(root / "docs"));
    // The runtime's error is passed on and ends the installation before any Java file is written.
    EXPECT_EQ(message(installJava(&root.record)), "JRE directory not specified.");
    EXPECT_FALSE(exists(root.instance("www") + "/config/jvm12.conf"));
    EXPECT_EQ(root.createIndexRuns(), 0u);

    root.record.jreDir = "/opt/jre";
    EXPECT_EQ(message(installJava(&root.record)), "(null)");
    EXPECT_EQ(readFile(root / "https-admserv/start-jre"), golden("start-jre.jre-only", root.root()));
    EXPECT_TRUE(exists(root.instance("www") + "/config/jvm12.conf"));
    // Neither component was selected, so both are set up without being registered.
    EXPECT_EQ(root.packageList(), "");
    EXPECT_EQ(root.createIndexRuns(), 4u) << "once for the runtime, once for Java";

    // A selected runtime is left to its own installer. No JRE directory is set here, so the call
    // would fail if installJava tried to set it up.
    ComponentRoot selectedRuntime;
    selectedRuntime.addInstance("www", objConfNaming(selectedRuntime / "docs"));
    selectedRuntime.record.selected[COMPONENT_JRE] = 1;
    EXPECT_EQ(message(installJava(&selectedRuntime.record)), "(null)") << "jre is installed by its own installer";
    EXPECT_FALSE(exists(selectedRuntime / "https-admserv/start-jre"));
}

TEST(InstallJava, TheServerIdIsCheckedFirst)
{
    ComponentRoot root;
    // The runtime counts as installed, so its missing directory cannot be the error reported; both
    // installers must name the character in the id.
    root.record.installed[COMPONENT_JRE] = 1;
    root.record.serverId = "my$site";
    EXPECT_EQ(message(installJava(&root.record)),
              "You used a shell-specific character in your server id (the character was $).");
    EXPECT_EQ(message(installWebPub(&root.record)),
              "You used a shell-specific character in your server id (the character was $).");
    EXPECT_EQ(root.createIndexRuns(), 0u);
}

// An unknown user must stop the installation before webpub.conf is written.
TEST(InstallWebPub, TheServerUserIsChecked)
{
    ComponentRoot root;
    root.addInstance("www", objConfNaming(root / "docs"));
    root.record.serverUser = "no-such-user-here";
    EXPECT_EQ(message(installWebPub(&root.record)), "The server can't find user no-such-user-here, please create it.");
    EXPECT_FALSE(exists(root.instance("www") + "/config/webpub.conf"));
}

}  // namespace
