// The demo: a round trip through each access library built in the given build folder.
#include <iostream>

#include "round_trip.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <build folder>\n";
        return 2;
    }
    bool ok = true;
#ifdef SSJSDB_DEMO_ORACLE
    ok = oracleRoundTrip(argv[1], std::cout) && ok;
#endif
#ifdef SSJSDB_DEMO_SYBASE
    ok = sybaseRoundTrip(argv[1], std::cout) && ok;
#endif
    return ok ? 0 : 1;
}
