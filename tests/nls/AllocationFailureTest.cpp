// Allocation failures on every path the NLS_ interface reaches: each allocation of a run in
// turn is made to fail, and no run may let an exception out, crash or leak; a failure shows as
// a status, and the library works again once memory is back. The two-stage converter's
// intermediate buffer reports -1002 and loses nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "NlsTestSupport.h"
#include "nlsenc.h"
#include "tables/TableFactories.h"

using namespace nlstest;

namespace {

// The allocation hook: while armed, allocation number gFailAt (counted from arming) fails.
std::atomic<long> gFailAt{-1};
std::atomic<long> gAllocations{0};
std::atomic<bool> gFailed{false};

bool failsNow()
{
    if (gFailAt.load(std::memory_order_relaxed) < 0)
        return false;
    if (gAllocations.fetch_add(1, std::memory_order_relaxed) != gFailAt.load())
        return false;
    gFailed = true;
    return true;
}

void* allocate(std::size_t size)
{
    return std::malloc(size ? size : 1);
}

void arm(long failAt)
{
    gFailed = false;
    gAllocations = 0;
    gFailAt = failAt;
}

/* Whether the armed allocation was reached and failed. */
bool disarm()
{
    gFailAt = -1;
    return gFailed;
}

}  // namespace

void* operator new(std::size_t size)
{
    void* memory = failsNow() ? nullptr : allocate(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void* operator new[](std::size_t size)
{
    void* memory = failsNow() ? nullptr : allocate(size);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return failsNow() ? nullptr : allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return failsNow() ? nullptr : allocate(size);
}

// The allocation functions above take their memory from malloc: free is their match, which
// the compiler cannot know where it inlines them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace {

const std::string kShiftJis = "a\x82\xA0\x83\xBF" "b";  // a, hiragana a, alpha, b
const std::string kUtf8 = "a\xE3\x81\x82\xCE\xB1" "b";

class AllocationFailure : public NlsTest {
protected:
    void SetUp() override
    {
        NlsTest::SetUp();
        // Registry files with one record each, and a library that is not there.
        writeFile(converterDirectory() + "encreg.txt",
                  "x-none ISO-10646-UCS-2 nolib NewNothing #\n");
        writeFile(converterDirectory() + "aliasreg.txt", "sjis Shift_JIS\n");
        writeFile(converterDirectory() + "javareg.txt", "SJIS Shift_JIS\n");
        initialize();
    }

    void initialize()
    {
        NLS_EncTerminate();
        NLS_EncInitialize(nullptr, fData.path().c_str());
        NLS_RegisterStaticLibrary(_STATICLINK_VTJPN_);
    }

    /*
     * Runs `scenario` once for every allocation it makes, that allocation failing, each run on
     * a fresh registry. Nothing may escape; after each run `check` (with memory back) must find
     * the library working.
     */
    void failEachAllocation(const std::function<void()>& scenario,
                            const std::function<void()>& check)
    {
        testing::internal::CaptureStderr();  // the failures are reported
        for (long failAt = 0;; ++failAt) {
            initialize();
            arm(failAt);
            try {
                scenario();
            } catch (...) {
                disarm();
                ADD_FAILURE() << "an exception escaped when allocation " << failAt << " failed";
            }
            const bool failed = disarm();
            check();
            if (!failed || HasFailure()) {
                // No allocation was left to fail: each had its turn.
                EXPECT_GT(failAt, 0);
                break;
            }
        }
        testing::internal::GetCapturedStderr();
    }

    /* A conversion that must work. */
    void expectWorking()
    {
        Converted converted = convertBuffer("Shift_JIS", "UTF-8", kShiftJis);
        EXPECT_EQ(converted.status, 1);
        EXPECT_EQ(converted.bytes, kUtf8);
    }
};

int noLock(void*)
{
    return 0;
}

}  // namespace

TEST_F(AllocationFailure, InitialisingAndRegisteringNeverThrow)
{
    const MutexImplementation lock = {nullptr, noLock, noLock};
    failEachAllocation(
        [&] {
            NLS_EncTerminate();
            NLS_EncInitialize(&lock, fData.path().c_str());
            NLS_RegisterStaticLibrary(_STATICLINK_VTJPN_);
            // A second registry replaces the first.
            NLS_EncInitialize(nullptr, fData.path().c_str());
            NLS_RegisterStaticLibrary(_STATICLINK_VTJPN_);
            NLS_GetNormalizedEncodingName("sjis");
            NLS_GetEncodingNameFromJava("SJIS");
        },
        // A registration cut short stays so: only a new registry has it all.
        [this] {
            initialize();
            expectWorking();
        });
}

TEST_F(AllocationFailure, ConvertingNeverThrows)
{
    failEachAllocation(
        [] {
            int written = 0;
            char out[64];
            NLS_ConvertBuffer("Shift_JIS", "UTF-8", kShiftJis.data(),
                              static_cast<int>(kShiftJis.size()), out, sizeof out, &written);
            NLS_ConvertBuffer("latin1", "ISO-10646-UCS-2", "a", 1, out, sizeof out, &written);
            NLS_ConvertBuffer("ISO-2022-JP", "UTF-8", "\x1B$B$\"", 5, out, sizeof out, &written);
            NLS_ConvertBuffer("x-none", "UTF-8", "a", 1, out, sizeof out, &written);
            NLS_ConvertBuffer("an-unknown-name", "UTF-8", "a", 1, out, sizeof out, &written);
            NLS_EncodingConverterExists("UTF-8", "Shift_JIS");
            NLS_GetResultBufferSize(kUtf8.data(), static_cast<int>(kUtf8.size()), "UTF-8",
                                    "Shift_JIS");
            _NLS_AUTO_DETECT_RESULT detected = {};
            int found = 0;
            NLS_DetectEncodingForBuffer(kShiftJis.data(), static_cast<int>(kShiftJis.size()),
                                        &detected, nullptr, &found);
            EncondingConverterList* list = nullptr;
            if (NLS_NewEncodingConverterEnumeration("*", "ISO-10646-UCS-2", &list) == 1)
                NLS_DeleteEncodingConverterEnumeration(list);
        },
        [this] { expectWorking(); });
}

TEST_F(AllocationFailure, StreamingNeverThrows)
{
    EncodingConverter* converter = nullptr;
    std::string text;
    failEachAllocation(
        [&] {
            if (NLS_NewEncodingConverter("UTF-8", "Shift_JIS", &converter) != 1)
                return;
            // Cut inside a character; a small output leaves text kept in both stages.
            char out[8];
            int written = 0;
            int status = NLS_ConvertStreamBuffer(converter, kUtf8.data(), 2, out, 4, &written);
            text.append(out, written);
            for (int round = 0; status == 2 && round < 16; ++round) {
                status = NLS_ConverterGetOverflow(converter, out, 4, &written);
                text.append(out, written);
            }
            status = NLS_ConvertStreamBuffer(converter, kUtf8.data() + 2,
                                             static_cast<int>(kUtf8.size() - 2), out, 4, &written);
            text.append(out, written);
            for (int round = 0; status == 2 && round < 16; ++round) {
                status = NLS_ConverterGetOverflow(converter, out, sizeof out, &written);
                text.append(out, written);
            }
        },
        [&] {
            if (converter)
                NLS_DeleteEncodingConverter(converter);
            converter = nullptr;
            text.clear();
            expectWorking();
        });
}

// The intermediate buffer of a two-stage conversion: without it the call reports -1002 and
// takes nothing, not even what the converter keeps from the call before (here the first half
// of a surrogate pair); the same input passed again goes on as if nothing had happened.
TEST_F(AllocationFailure, TheTwoStageIntermediateBufferReportsNoMemoryAndTakesNothing)
{
    EncodingConverter* converter = nullptr;
    ASSERT_EQ(NLS_NewEncodingConverter("ESCAPED_UNICODE", "UTF-8", &converter), 1);
    char out[64];
    int written = -1;
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, "a\\uD83D", 7, out, sizeof out, &written), -1304);
    std::string text(out, written);
    // A longer piece than the first needs a larger buffer.
    const std::string rest = "\\uDE00 and some more text behind the pair";
    testing::internal::CaptureStderr();
    arm(0);
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, rest.data(), static_cast<int>(rest.size()), out,
                                      sizeof out, &written),
              -1002);
    EXPECT_TRUE(disarm());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("assert: line "), std::string::npos);
    EXPECT_EQ(written, 0);
    int kept = -1;
    NLS_GetConversionOverflowSize(converter, &kept);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(NLS_ConvertStreamBuffer(converter, rest.data(), static_cast<int>(rest.size()), out,
                                      sizeof out, &written),
              1);
    text.append(out, written);
    EXPECT_EQ(text, "a\xF0\x9F\x98\x80 and some more text behind the pair");
    NLS_DeleteEncodingConverter(converter);
}
