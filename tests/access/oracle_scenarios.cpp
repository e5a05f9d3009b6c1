// The shared scenarios on the Oracle library.
#include "oracle_backend.h"
#include "procedure_kit.h"

// Each line runs the tests of one fixture with a backend description built for it. The tests
// themselves are registered by TEST_P where they are written, so those sources have to be linked
// into the same program for these lines to find them.
INSTANTIATE_TEST_SUITE_P(Oracle, ReadScenario, testing::Values(oracleBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Oracle, NameScenario, testing::Values(oracleBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Oracle, FactoryScenario, testing::Values(oracleBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Oracle, CursorScenario, testing::Values(oracleBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Oracle, DdlScenario, testing::Values(oracleBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Oracle, CatalogScenario, testing::Values(oracleBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Oracle, ChangerScenario, testing::Values(oracleBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Oracle, ProcedureScenario, testing::Values(oracleBackend()), backendName);
