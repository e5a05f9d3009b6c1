// The tables are constant and shared: converters made and used on several threads at once
// give the same results as on one.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
