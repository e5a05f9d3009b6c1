// A server instance laid out end to end by installServer, after the administration server.
#include "ADM_bkTree.h"
#include "ServerInstall.h"
#include "ServerTreeSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace installtest;

namespace {

class InstallServer : public ServerTreeTest {
protected:
    // The folder name joins the product directory "https" and the server id "acme" with a hyphen.
    // The base class is complete before this member is initialised, so root can be used here.
    std::string instance = root.path() + "/https-acme";

    void SetUp() override
    {
        ServerTreeTest::SetUp();
        // The core has to be selected before installAdmin runs, because installServer refuses to
        // work without it. A failed assertion here stops the test before it looks at a half-made
        // tree.
        record.selected[COMPONENT_SVRCORE] = 1;
        ASSERT_EQ(message(installAdmin(&record)), "(null)");
    }
};

TEST_F(InstallServer, WithoutTheServerCoreNothingIsMade)
{
    TempDir other;
    ServerTreeRoot bare(other / "root");
    TestRecord bareTest(bare.path());
    EXPECT_EQ(message(installServer(&bareTest.record)), "Server core not installed!");

    // Setting the installed flag is the sole change between the two calls. It turns the refusal
    // into success, yet no instance folder appears and no script is made.
    bareTest.record.installed[COMPONENT_SVRCORE] = 1;
    EXPECT_EQ(message(installServer(&bareTest.record)), "(null)");
    EXPECT_FALSE(exists(bare.path() + "/https-acme"));
    EXPECT_TRUE(bare.makeScriptCalls().empty());
}

TEST_F(InstallServer, LaysOutTheInstance)
{
    std::string docs = at("docs");
    ASSERT_EQ(message(installServer(&record)), "(null)");

    for (const std::string& folder : {instance, instance + "/config", instance + "/conf_bk", instance + "/logs"}) {
        EXPECT_EQ(modeOf(folder), 0755u) << folder;
    }
    std::vector<std::string> calls = root.makeScriptCalls();
    // The list of calls also covers what ran during SetUp, so the instance's own scripts are
    // picked by position: index 3 is start and index 5 is restart.
    ASSERT_EQ(calls.size(), 6u);
    // The leading 7 is the argument count: five NAME=value settings, the template and the target
    // file. The ${...} parts are expected literally, unexpanded.
    EXPECT_EQ(calls[3], "7[ROOT=" + root.path() + "][BIN=brevenor-watchdog][SUBDIR=" + instance +
                            "][NAME=https][LD_LIBRARY_PATH=${SERVER_ROOT}/bin/${PRODUCT_NAME}/lib:${LD_LIBRARY_PATH}][" +
                            root.misc("start") + "][" + instance + "/start]");
    EXPECT_EQ(calls[5], "3[SUBDIR=" + instance + "][" + root.misc("restart") + "][" + instance + "/restart]");
    for (const char* script : {"start", "stop", "restart"}) {
        EXPECT_TRUE(exists(instance + "/" + script)) << script;
    }
    EXPECT_EQ(modeOf(instance + "/rotate"), 0755u);
    // Giving files to another user normally takes root rights, so the owners are compared only
    // when the tests run as root.
    if (runningAsRoot()) {
        EXPECT_EQ(ownerOf(instance + "/logs"), nobodyUid());
        EXPECT_EQ(ownerOf(docs), nobodyUid());
    }

    EXPECT_TRUE(matchesGolden(instance + "/config/tavrin.conf", "instance-tavrin.conf", root.path(), test.port));
    EXPECT_TRUE(matchesGolden(instance + "/config/obj.conf", "instance-obj.conf", root.path()));
    EXPECT_TRUE(matchesGolden(at("httpacl/generated.https-acme.acl"), "instance.acl", root.path()));
    for (const char* file : {"tavrin.conf", "obj.conf", "mime.types"}) {
        EXPECT_EQ(readFile(instance + "/conf_bk/" + file), readFile(instance + "/config/" + file)) << file;
    }
    // Each entry gives a name, the backup copy, a number and the live file, with paths relative to
    // the server root. The access list differs from the other three: both its files are under
    // httpacl, outside the instance folder.
    EXPECT_EQ(listedFiles(root.path(), instance + "/conf_bk/backups.conf"),
              (std::vector<std::string>{
                  "https-acme.acl:httpacl/genwork.https-acme.acl:1:httpacl/generated.https-acme.acl",
                  "tavrin.conf:https-acme/conf_bk/tavrin.conf:1:https-acme/config/tavrin.conf",
                  "obj.conf:https-acme/conf_bk/obj.conf:1:https-acme/config/obj.conf",
                  "mime.types:https-acme/conf_bk/mime.types:1:https-acme/config/mime.types",
              }));
    EXPECT_EQ(entries(docs), (std::vector<std::string>{"banner.gif", "index.html"}));

    // The instance adds no package and runs no createIndex of its own; nor any Java step.
    EXPECT_EQ(readFile(at("setup/installed.pkg")), "1:0:0:0:0:0:0:0:");
    EXPECT_EQ(root.calls().size(), 2u);
    EXPECT_FALSE(exists(instance + "/config/jvm12.conf"));

    // The instance folder now exists, so a second run with the same record is refused.
    EXPECT_EQ(message(installServer(&record)), "Server root identifier already exists.");
}

TEST_F(InstallServer, ANewInstanceGetsTheComponentsTheInstallationHas)
{
    // set_defaults resets the user to null and the port to 80, so both have to be set again after
    // it. The port and document root strings are named variables because the record keeps only
    // their pointers.
    set_defaults(root.path().c_str(), "shop.example.com", &record);
    std::string shopPort = std::to_string(freeLoopbackPort());
    record.portText = shopPort.c_str();
    record.serverUser = test.user.c_str();
    record.newInstance = 1;
    // Java is marked as installed but not selected. For a new instance the installed flag alone is
    // enough to bring in the servlet lines, jvm12.conf and the class cache. It must be set after
    // set_defaults, which refills these flags from the package list.
    record.installed[COMPONENT_JAVA] = 1;
    std::string shopDocs = at("shop-docs");
    record.docRoot = shopDocs.c_str();
    ASSERT_EQ(message(installServer(&record)), "(null)");

    std::string shop = at("https-shop");
    EXPECT_NE(readFile(shop + "/config/obj.conf").find("VTServletService"), std::string::npos);
    EXPECT_TRUE(exists(shop + "/config/jvm12.conf"));
    EXPECT_EQ(modeOf(shop + "/ClassCache"), 0700u);
    // Web publishing is not installed, and the ORB plug-in not selected: nothing of theirs.
    EXPECT_FALSE(exists(shop + "/config/webpub.conf"));
    EXPECT_FALSE(exists(at("https-admserv/start-tolm")));
    EXPECT_EQ(entries(shopDocs), (std::vector<std::string>{"banner.gif", "index.html"}));

    // A new instance of an installation without Java gets no Java files.
    set_defaults(root.path().c_str(), "plain.example.com", &record);
    std::string plainPort = std::to_string(freeLoopbackPort());
    record.portText = plainPort.c_str();
    record.serverUser = test.user.c_str();
    record.newInstance = 1;
    ASSERT_EQ(message(installServer(&record)), "(null)");
    EXPECT_TRUE(exists(at("https-plain/config/obj.conf")));
    EXPECT_FALSE(exists(at("https-plain/config/jvm12.conf")));
    // The shorter text "VTServlet" is searched for, so it also catches names that merely start
    // that way, VTServletService among them.
    EXPECT_EQ(readFile(at("https-plain/config/obj.conf")).find("VTServlet"), std::string::npos);
}

TEST_F(InstallServer, EachFailureHasItsText)
{
    root.failMakeScript("start");
    EXPECT_EQ(message(installServer(&record)), "Problem creating " + instance + "/start");
    // The missing rotate script shows that the installation stops at the failed start script
    // instead of carrying on.
    EXPECT_FALSE(exists(instance + "/rotate"));
    unlink(root.misc("makescript-fails").c_str());

    // The failed run has left an instance folder behind in the first root, which would be refused
    // as already existing. Each further failure therefore gets a root of its own.
    TempDir other;
    ServerTreeRoot second(other / "root");
    TestRecord secondTest(second.path());
    secondTest.record.selected[COMPONENT_SVRCORE] = 1;
    ASSERT_EQ(message(installAdmin(&secondTest.record)), "(null)");
    unlink(second.misc("mime.types").c_str());
    EXPECT_EQ(message(installServer(&secondTest.record)),
              "Cannot open " + second.misc("mime.types") + " for reading (No such file or directory)");
    // The tree was left unsaved.
    EXPECT_EQ(readFile(second.path() + "/https-acme/conf_bk/backups.conf"), "");

    TempDir third;
    ServerTreeRoot readOnly(third / "root");
    TestRecord readOnlyTest(readOnly.path());
    readOnlyTest.record.selected[COMPONENT_SVRCORE] = 1;
    ASSERT_EQ(message(installAdmin(&readOnlyTest.record)), "(null)");
    std::string blocked = readOnly.path() + "/https-acme";
    // The link points into a folder that does not exist. A test that follows links finds nothing
    // there, so the instance seems to be new, but the name is taken and mkdir fails with "File
    // exists".
    ASSERT_EQ(symlink((third / "missing/https-acme").c_str(), blocked.c_str()), 0);
    EXPECT_EQ(message(installServer(&readOnlyTest.record)),
              "Could not create directory " + blocked + " (File exists).");
}

TEST(FullSanityCheck, ControlCharactersInTheValuesWrittenIntoLinesAreRefused)
{
    TempDir dir;
    TestRecord test(dir.path());
    server_config_s& record = test.record;
    // The unchanged record has to pass first, so that each refusal below can be put down to the
    // one field changed.
    EXPECT_EQ(message(sanity_check(&record, 1, 0)), "(null)");
    struct Case {
        // A pointer to member lets one loop put the bad value into a different field for each
        // case.
        const char* server_config_s::*field;
        const char* value;
        const char* text;
    };
    // A line break in the machine name would begin a new line, here "User root", in a file built
    // from it. Tab, carriage return and 0x7F are refused in the same way, each with a text naming
    // the field.
    const Case cases[] = {
        {&server_config_s::machineName, "acme.example.com\nUser root", "You used a control character in your machine name."},
        {&server_config_s::machineName, "acme.exa\tmple.com", "You used a control character in your machine name."},
        {&server_config_s::serverRoot, "/srv/ro\rot", "You used a control character in your server root."},
        {&server_config_s::docRoot, "/srv/docs\x7F", "You used a control character in your document root."},
    };
    for (const Case& c : cases) {
        server_config_s changed = record;
        changed.*c.field = c.value;
        EXPECT_EQ(message(sanity_check(&changed, 1, 0)), c.text) << c.value;
        // The id-only check the component installers make is unchanged.
        EXPECT_EQ(message(sanity_check(&changed, 1, -1)), "(null)");
    }
}

}  // namespace
