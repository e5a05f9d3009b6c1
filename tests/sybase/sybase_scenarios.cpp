// The shared scenarios on the Sybase library.
#include "procedure_kit.h"
#include "sybase_server.h"

// Each line runs one shared suite against the Sybase backend; a suite without a line here would
// not run on it. Evaluating sybaseBackend() starts no server, since it only carries the function
// that makes one. The tests' names begin with "Sybase/".
INSTANTIATE_TEST_SUITE_P(Sybase, ReadScenario, testing::Values(sybaseBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Sybase, NameScenario, testing::Values(sybaseBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Sybase, FactoryScenario, testing::Values(sybaseBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Sybase, CursorScenario, testing::Values(sybaseBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Sybase, DdlScenario, testing::Values(sybaseBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Sybase, CatalogScenario, testing::Values(sybaseBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Sybase, ChangerScenario, testing::Values(sybaseBackend()), backendName);
INSTANTIATE_TEST_SUITE_P(Sybase, ProcedureScenario, testing::Values(sybaseBackend()), backendName);
