// Threads sharing one registry: converters built, names normalised (and new ones added) and
// files' entries looked up at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "NlsTestSupport.h"
#include "nlsenc.h"

using namespace nlstest;

// Only the first test uses this fixture. The second is a plain TEST that prepares its own data
// directory, so its threads can reach a library that nothing has initialised yet.
class Concurrency : public NlsTest {};

TEST_F(Concurrency, ThreadsShareTheRegistry)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop variable changes while the thread
        // runs.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                // The 4 x 200 names are all different, such as x-thread-2-17, so each pass brings
                // the registry a name no other thread asks for.
                std::string name = "x-thread-" + std::to_string(t) + "-" + std::to_string(i);
                if (std::string(NLS_GetNormalizedEncodingName(name.c_str())) != name)
                    ++failures;
                Converted converted = convertBuffer("latin1", "UTF-8", "caf\xE9");
                if (converted.status != 1 || converted.bytes != "caf\xC3\xA9")
                    ++failures;
                if (NLS_EncodingConverterExists("UTF-8", "IMAP-MODIFIED-UTF-7") != 1)
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(ConcurrentStart, ThreadsMayFindNoRegistryAtOnce)
{
    TempDir data;
    makeDirectory(data.path() + "/conv30");
    // The environment is changed before a thread starts, because setenv must not run beside
    // threads that read it.
    setenv("VT_NLS_DATADIRECTORY", data.path().c_str(), 1);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures] {
            // The first call of each thread may be the one that initialises the library.
            Converted converted = convertBuffer("UTF-8", "latin1", "caf\xC3\xA9");
            if (converted.status != 1 || converted.bytes != "caf\xE9")
                ++failures;
        });
    }
    // All threads must be done before the library is terminated and the variable removed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    NLS_EncTerminate();
    unsetenv("VT_NLS_DATADIRECTORY");
}
