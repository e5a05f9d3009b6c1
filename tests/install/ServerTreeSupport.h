// Helpers for the tests of the instance and administration-server installers: a server root
// with the server's templates and a makeScript that records how it was run, a record filled for
// it, and golden files of the generated texts.
#pragma once

#include "ComponentRootFixture.h"
#include "TestSupport.h"
#include "server_config.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace installtest {

// A SampleServerRoot with what the installers copy from bin/https/install/misc: the start, stop
// and restart templates, rotate, mime.types, the directory-gateway files, certmap.conf, docs.lst
// listing two pages (with a comment, an empty line and a last line without its line end) and
// the pages; and a makeScript that appends one line per run to misc/makescript-calls.txt (the
// argument count, then each argument in square brackets) and writes its last argument, the
// target, as "#!/bin/sh\n# from <template>\n".
class ServerTreeRoot : public SampleServerRoot {
public:
    explicit ServerTreeRoot(const std::string& path);
    std::string misc(const std::string& name) const { return path() + "/bin/https/install/misc/" + name; }
    std::vector<std::string> makeScriptCalls() const;
    // Makes makeScript exit with status 3, writing nothing, when its target ends in "/<script>".
    void failMakeScript(const std::string& script) const;
};

// A record for the root: machine acme.example.com, a free loopback port, the server user nobody
// (whom a process that is not root may name too: it cannot test the user further), administrator
// admin with password admin.
struct TestRecord {
    explicit TestRecord(const std::string& root);
    server_config_s record{};
    std::string port;
    std::string user;
};

// A fixture with a fresh ServerTreeRoot "<temporary folder>/root" and its TestRecord, under the
// umask 022 that installations run with.
class ServerTreeTest : public ::testing::Test {
protected:
    TempDir dir;
    ServerTreeRoot root{dir / "root"};
    TestRecord test{root.path()};
    server_config_s& record = test.record;
    void SetUp() override { umask(022); }
    // "<root>/<name>".
    std::string at(const std::string& name) const { return root.path() + "/" + name; }
};

// The golden file tests/install/golden/<name>.
std::string goldenPath(const std::string& name);

// Whether the file at `path` holds the golden text `name`, in which "@ROOT@" stands for `root`
// and "@PORT@" for `port`. With SSJSDB_UPDATE_GOLDEN set in the environment the golden file is
// written from the file instead.
::testing::AssertionResult matchesGolden(const std::string& path, const std::string& name, const std::string& root,
                                         const std::string& port = "");

// The files under backup in the list at `listPath`, as "<name>:<path>:<version>:<extra path>".
std::vector<std::string> listedFiles(const std::string& root, const std::string& listPath);

// The owner's uid of the path (not following a link).
uid_t ownerOf(const std::string& path);

}  // namespace installtest
