// The shared read-path scenarios on the Sybase library.
#include "sybase_server.h"

INSTANTIATE_TEST_SUITE_P(Sybase, ReadScenario, testing::Values(sybaseBackend()), backendName);
