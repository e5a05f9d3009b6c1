// The shared read-path scenarios on the Oracle library.
#include "oracle_backend.h"

INSTANTIATE_TEST_SUITE_P(Oracle, ReadScenario, testing::Values(oracleBackend()), backendName);
