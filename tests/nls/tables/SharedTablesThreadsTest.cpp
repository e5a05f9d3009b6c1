// The tables and their shift-table rules are constant and shared: converters made and used on
// several threads at once give the same results as on one, and rules first asked for on
// several threads at once are made once.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tables/ShiftRules.h"
#include "tables/ShiftTables.h"
#include "tables/TableFactories.h"
#include "TableTestSupport.h"

using namespace tabletest;

namespace {

TEST(SharedTables, ConvertersOnSeveralThreadsAgree)
{
    const std::u16string text = u"A\u3042\u4E9C\uFF71\u00A5~";
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &good, &text] {
            for (int round = 0; round < 200; ++round) {
                ConverterPtr encoder(t % 2 ? NEWUNICODETOSJISENCODINGCONVERTER()
                                           : NEWUNICODETOEUCJPENCODINGCONVERTER());
                ConverterPtr decoder(t % 2 ? NEWSJISTOUNICODEENCODINGCONVERTER()
                                           : NEWEUCJPTOUNICODEENCODINGCONVERTER());
                std::u16string back = decode(*decoder, encode(*encoder, text).bytes).units;
                good[t] += back == u"A\u3042\u4E9C\uFF71\\~";
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int count : good)
        EXPECT_EQ(count, 200);
}

TEST(SharedTables, RulesFirstAskedForOnSeveralThreadsAtOnceAreMadeOnce)
{
    // A range no converter uses, so that the threads race to make its rules.
    constexpr unsigned char kLowest = 0x21, kHighest = 0xE7;
    const UnicodeShiftTable* table = nls::shiftTableForId(0x104);
    constexpr int kThreads = 8;
    std::atomic<int> waiting{kThreads};
    std::vector<const nls::ScanRule*> scans(kThreads);
    std::vector<const nls::FillRule*> fills(kThreads);
    std::vector<int> agreeing(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            // Half the threads ask for the scan rules first, half for the fill rules.
            const nls::ScanRule* scan = nullptr;
            const nls::FillRule* fill = nullptr;
            if (t % 2) {
                scan = nls::sharedScanRules(table, kLowest, kHighest);
                fill = nls::sharedFillRules(table, kLowest, kHighest);
            } else {
                fill = nls::sharedFillRules(table, kLowest, kHighest);
                scan = nls::sharedScanRules(table, kLowest, kHighest);
            }
            scans[t] = scan;
            fills[t] = fill;
            // Read what another thread may have made.
            for (unsigned byte = 0; scan && fill && byte < 256; ++byte) {
                const auto b = static_cast<unsigned char>(byte);
                const nls::ScanRule wantScan = nls::scanRuleFor(table, b, kLowest, kHighest);
                const nls::FillRule wantFill = nls::fillRuleFor(table, b, kLowest, kHighest);
                agreeing[t] += sameRule(scan[byte], wantScan) && sameRule(fill[byte], wantFill);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_NE(scans[t], nullptr);
        ASSERT_NE(fills[t], nullptr);
        EXPECT_EQ(scans[t], scans[0]);
        EXPECT_EQ(fills[t], fills[0]);
        EXPECT_EQ(agreeing[t], 256);
    }
}

}  // namespace
