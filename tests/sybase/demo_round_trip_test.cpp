// The demo's round trip on the Sybase library (examples/sybase_round_trip.cpp), as the demo runs it:
// by path in a build folder, on a fresh embedded server that is removed afterwards.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "round_trip.h"

namespace {

TEST(SybaseDemo, RoundTripRunsOnTheSybaseLibrary)
{
    std::ostringstream out;
    EXPECT_TRUE(sybaseRoundTrip(SYBASE_BUILD_DIR, out)) << out.str();
    EXPECT_NE(out.str().find("Flann O'Brien"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("1791/12/26"), std::string::npos) << out.str();
}

}  // namespace
