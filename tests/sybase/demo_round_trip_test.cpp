// The demo's round trip on the Sybase library (examples/sybase_round_trip.cpp), as the demo runs it:
// by path in a build folder, on a fresh embedded server that is removed afterwards.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "round_trip.h"

namespace {

TEST(SybaseDemo, RoundTripRunsEveryStepOnTheSybaseLibrary)
{
    std::ostringstream out;
    EXPECT_TRUE(sybaseRoundTrip(SYBASE_BUILD_DIR, out)) << out.str();
    const std::string shown = out.str();
    EXPECT_EQ(shown.find("not offered"), std::string::npos) << shown;
    // The demo's login owns its database: its tables are dbo's.
    EXPECT_NE(shown.find("table PEOPLE of dbo (type 1)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1  Ada King"), std::string::npos) << shown;
    EXPECT_NE(shown.find("result set: 2  Charles Babbage"), std::string::npos) << shown;
    EXPECT_NE(shown.find("COUNTED = 2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Flann O'Brien"), std::string::npos) << shown;
    EXPECT_NE(shown.find("1791/12/26"), std::string::npos) << shown;
    EXPECT_NE(shown.find("3 rows"), std::string::npos) << shown;
}

}  // namespace
