/*
 * Builds a server tree on disk for installer tests and checks what the installers leave in it. The
 * tree's constructor plants templates and a Perl makeScript that logs its runs beside itself; the
 * tests read that log back, or plant a second file there that makes one chosen target fail.
 * Generated texts are compared with golden files that hold placeholders for the root path and the
 * port, which differ from run to run.
 */
#include "ServerTreeSupport.h"

#include "ADM_bkTree.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace installtest {

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // An empty pattern matches at every position, so the loop below would never end.
    if (from.empty()) {
        return text;
    }
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not expanded again: "a" to "aa" in "ba" gives "baa" and stops.
    for (std::string::size_type at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The run is logged before the failure check, so a run told to fail is still counted. \Q keeps
// dots in the script name from acting as wildcards.
const char makeScriptPerl[] =
    "use FindBin;\n"
    "open(my $f, '>>', \"$FindBin::Bin/makescript-calls.txt\") or die;\n"
    "print $f scalar(@ARGV), join('', map { \"[$_]\" } @ARGV), \"\\n\";\n"
    "close($f);\n"
    "my $target = $ARGV[-1];\n"
    "if (open(my $s, '<', \"$FindBin::Bin/makescript-fails\")) {\n"
    "  my $script = <$s>; chomp $script;\n"
    "  exit 3 if $target =~ m{/\\Q$script\\E$};\n"
    "}\n"
    "open(my $t, '>', $target) or exit 4;\n"
    "print $t \"#!/bin/sh\\n# from $ARGV[-2]\\n\";\n"
    "close($t);\n"
    "exit 0;\n";

}  // namespace

ServerTreeRoot::ServerTreeRoot(const std::string& path) : SampleServerRoot(path)
{
    // This comes first because writeFile creates no folders and reports no failure.
    makeDirectories(misc(""));
    writeFile(misc("makeScript"), makeScriptPerl, 0755);
    for (const char* name : {"start", "stop", "restart"}) {
        writeFile(misc(name), std::string("template ") + name + "\n");
    }
    writeFile(misc("rotate"), "#!/bin/sh\necho rotate\n");
    writeFile(misc("mime.types"), "type=text/html exts=htm,html\n");
    for (const char* name : {"gateway.conf", "gateway-search.conf", "gateway-entry.conf", "gateway-templates.conf",
                             "gateway-locale.conf", "certmap.conf"}) {
        writeFile(misc(name), std::string("# ") + name + "\n");
    }
    writeFile(misc("docs.lst"), "# the default pages\nindex.html\n\nbanner.gif");
    writeFile(misc("index.html"), "<HTML>welcome</HTML>\n");
    writeFile(misc("banner.gif"), "GIF89a");
}

std::vector<std::string> ServerTreeRoot::makeScriptCalls() const
{
    return fileLines(misc("makescript-calls.txt"));
}

void ServerTreeRoot::failMakeScript(const std::string& script) const
{
    writeFile(misc("makescript-fails"), script + "\n");
}

TestRecord::TestRecord(const std::string& root)
    : port(std::to_string(freeLoopbackPort())), user("nobody")
{
    // The defaults go in first, so that the assignments below win over them.
    set_defaults(root.c_str(), "acme.example.com", &record);
    record.portText = port.c_str();
    record.port = std::atoi(port.c_str());
    record.serverUser = user.c_str();
    record.adminUser = "admin";
    record.adminPassword = "admin";
}

std::string goldenPath(const std::string& name)
{
    // The golden folder is found from the source path given to the compiler, so a relative path
    // there works only from the matching current directory.
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/golden/" + name;
}

::testing::AssertionResult matchesGolden(const std::string& path, const std::string& name, const std::string& root,
                                         const std::string& port)
{
    if (!exists(path)) {
        return ::testing::AssertionFailure() << path << " is missing";
    }
    std::string actual = readFile(path);
    if (std::getenv("SSJSDB_UPDATE_GOLDEN") != nullptr) {
        // The port is replaced only in "Port 8080" at a line's end and in ":8080/", so the same
        // digits elsewhere stay as they are.
        std::string text = replaceAll(actual, root, "@ROOT@");
        if (!port.empty()) {
            text = replaceAll(replaceAll(text, "Port " + port + "\n", "Port @PORT@\n"), ":" + port + "/", ":@PORT@/");
        }
        writeFile(goldenPath(name), text);
    }
    // An update run is compared too, against the file it has just written.
    std::string expected = replaceAll(replaceAll(readFile(goldenPath(name)), "@ROOT@", root), "@PORT@", port);
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << path << " differs from golden/" << name << ":\n--- expected\n"
                                         << expected << "--- actual\n"
                                         << actual;
}

std::vector<std::string> listedFiles(const std::string& root, const std::string& listPath)
{
    std::vector<std::string> files;
    ADM_bkTree* tree = instADM_bk_initTree(root.c_str(), listPath.c_str(), 1);
    if (tree == nullptr) {
        // A null tree becomes an entry of its own, so it cannot pass for an empty list.
        return {"(no list at " + listPath + ")"};
    }
    for (const ADM_bkFile& file : tree->files) {
        files.push_back(file.name + ":" + file.path + ":" + std::to_string(file.version) + ":" + file.extraPath);
    }
    instADM_bk_done(tree);
    return files;
}

uid_t ownerOf(const std::string& path)
{
    struct stat info;
    // The value -1 is no real user's uid, so a missing path matches no expected owner.
    return lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

}  // namespace installtest
