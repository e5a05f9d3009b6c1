#include <cstdlib>
#include <string>

#include "JXDBLoader.h"
#include "ctlib_test.h"
#include "round_trip.h"

namespace {

// A Transact-SQL procedure: its result set is the rows it selects.
const char* const PeopleUpto =
    "create procedure PEOPLE_UPTO @UPTO int, @COUNTED int output as "
    "select @COUNTED = count(*) from PEOPLE where ID <= @UPTO "
    "select ID, NAME from PEOPLE where ID <= @UPTO order by ID";

}  // namespace

bool sybaseRoundTrip(const char* buildDir, std::ostream& out)
{
    out << "== Sybase\n";
    // A fresh embedded server with one login, made through the stand-in's own set-up calls; the
    // library wants SYBASE set, and the stand-in keeps its servers below it.
    std::string root = ctlibtest::makeTemporaryServerRoot();
    if (root.empty()) {
        out << "  cannot make a temporary directory\n";
        return false;
    }
    setenv("SYBASE", root.c_str(), 1);
    bool ok = ctlibtest::createServer("DEMO", "sa-demo-Password-1") &&
              ctlibtest::createLogin("DEMO", "demo", "demo-Password-1", "demodb") &&
              ctlibtest::createDatabase("DEMO", "demodb", "demo");
    if (!ok) {
        out << "  cannot make the embedded server in " << root << "\n";
    } else {
        std::string library = std::string(buildDir) + "/sybase/libsybase-access.so";
        JXDBDatabase database = JXDBLoader::openDatabase(library.c_str(), JXDBLoader::NamesAndConnectStringEntry,
                                                         "DEMO", "demo", "demo-Password-1", "");
        if (!database.isBound())
            out << "  cannot load " << library << ": " << database.status().message().data() << "\n";
        ok = database.isBound() && runRoundTrip(database, PeopleUpto, out);
    }
    ctlibtest::removeServerRoot(root);
    return ok;
}
