/*
 * Runs the shared round trip through the Oracle access library against a throwaway embedded
 * server. The server lives in a fresh temporary directory, which must be set as the root before
 * the server and its user are made. Once the directory exists, the root setting is cleared and the
 * directory removed at the end, whether or not the steps between succeeded.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "JXDBLoader.h"
#include "oci7_test.h"
#include "round_trip.h"

namespace {

// A PL/SQL procedure: its result set is a cursor variable it opens.
const char* const PeopleUpto =
    "CREATE PROCEDURE PEOPLE_UPTO (UPTO IN INTEGER, COUNTED OUT INTEGER, CHOSEN OUT SYS_REFCURSOR) AS BEGIN "
    "SELECT COUNT(*) INTO COUNTED FROM PEOPLE WHERE ID <= UPTO; "
    "OPEN CHOSEN FOR SELECT ID, NAME FROM PEOPLE WHERE ID <= UPTO ORDER BY ID; END;";

}  // namespace

bool oracleRoundTrip(const char* buildDir, std::ostream& out)
{
    out << "== Oracle\n";
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ssjsdb-demo-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy; root then
    // holds the real path.
    std::vector<char> root(pattern.begin(), pattern.end());
    root.push_back('\0');
    if (!mkdtemp(root.data())) {
        out << "  cannot make a temporary directory\n";
        return false;
    }

    // A fresh embedded server with one user, made through the stand-in's own set-up calls.
    oci7test::setServerRoot(root.data());
    std::string server = oci7test::serverPath(root.data(), "");
    bool ok = oci7test::createServer(server) == 0 && oci7test::createUser(server, "DEMO", "demo-password") == 0;
    if (!ok) {
        out << "  cannot make the embedded server in " << server << "\n";
    } else {
        std::string library = std::string(buildDir) + "/oracle/liboracle-access.so";
        // Local to this block, so that the handle is gone before the server's files are deleted.
        JXDBDatabase database = JXDBLoader::openDatabase(library.c_str(), JXDBLoader::NamesEntry, "", "DEMO",
                                                         "demo-password", "");
        if (!database.isBound())
            out << "  cannot load " << library << ": " << database.status().message().data() << "\n";
        ok = database.isBound() && runRoundTrip(database, PeopleUpto, out);
    }
    oci7test::setServerRoot("");
    // With an error code, remove_all reports a failed clean-up without throwing, and the result
    // stays that of the round trip.
    std::error_code ignored;
    std::filesystem::remove_all(root.data(), ignored);
    return ok;
}
