// The decimal text both stand-ins keep exact numbers in: rounding half away from zero, the text
// written back, and the order of number texts their collations give.
#include <gtest/gtest.h>

#include <decimal_text.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Parses a literal the test expects to be valid. ASSERT macros need a function returning void, so
// a failed parse is only reported, with its text, and the test goes on.
decimaltext::Number number(const char* text) {
    decimaltext::Number n;
    EXPECT_TRUE(decimaltext::parse(text, std::strlen(text), n)) << text;
    return n;
}

TEST(DecimalText, RoundingToScalesAndDigits) {
    struct Case {
        const char* value;
        int scale;
        const char* trimmed;
        const char* fixed;
    } cases[] = {
        {"12.345", 2, "12.35", "12.35"},   {"-12.345", 2, "-12.35", "-12.35"}, {"0.005", 2, ".01", "0.01"},
        {"0.0049", 2, "0", "0.00"},        {"999.995", 2, "1000", "1000.00"},  {"9.5", 0, "10", "10"},
        {"-0.5", 0, "-1", "-1"},           {"0.4", 0, "0", "0"},               {"12350", -2, "12400", "12400"},
        {"49", -2, "0", "0"},              {"1.2345e1", 3, "12.345", "12.345"}, {"  +7 ", 1, "7", "7.0"},
        {".000995", 5, ".001", "0.00100"}, {"-0", 2, "0", "0.00"},
    };
    // One rounded number is written twice: trimmed, without closing zeros or a zero before the
    // point, and with fixed places. std::max serves negative scales: 12350 to scale -2 becomes
    // 12400, written with 0 places.
    for (const Case& c : cases) {
        decimaltext::Number n = number(c.value);
        decimaltext::roundToScale(n, c.scale);
        EXPECT_EQ(decimaltext::format(n, -1, false), c.trimmed) << c.value << " to " << c.scale;
        EXPECT_EQ(decimaltext::format(n, std::max(c.scale, 0), true), c.fixed) << c.value << " to " << c.scale;
    }
    // 39 digits cut to 38: the final 9 carries into the 8 before it and a zero fills its place, so
    // the magnitude is kept.
    decimaltext::Number n = number("123456789012345678901234567890123456789");
    decimaltext::roundToDigits(n, 38);
    EXPECT_EQ(decimaltext::format(n, -1, false), "123456789012345678901234567890123456790");
    for (const char* bad : {"", ".", "-", "1e", "1.2.3", "0x10", "12abc", "inf", "1 2"}) {
        decimaltext::Number ignored;
        EXPECT_FALSE(decimaltext::parse(bad, std::strlen(bad), ignored)) << bad;
    }
}

TEST(DecimalText, IntegersAndDoubles) {
    int64_t v = 0;
    // The negative end reaches one further than the positive: the same digits fit with the sign
    // and overflow without it. A fraction is refused, not rounded.
    EXPECT_TRUE(decimaltext::toInt64(number("-9223372036854775808"), v));
    EXPECT_EQ(v, INT64_MIN);
    EXPECT_FALSE(decimaltext::toInt64(number("9223372036854775808"), v));
    EXPECT_FALSE(decimaltext::toInt64(number("1.5"), v));
    EXPECT_EQ(decimaltext::format(decimaltext::fromInteger(INT64_MIN), -1, false), "-9223372036854775808");
    decimaltext::Number d;
    // In binary the sum is 0.30000000000000004, so the conversion has to round away the last
    // digits to give 0.3.
    ASSERT_TRUE(decimaltext::fromDouble(0.1 + 0.2, d));
    EXPECT_EQ(decimaltext::format(d, -1, true), "0.3");
    EXPECT_EQ(decimaltext::toDouble(number("12.35")), 12.35);
    EXPECT_TRUE(decimaltext::heldByDouble("123456789012345", 15));
    // The limit goes by digits, not by value: this number lies below 2^53 and would be exact in a
    // double, yet its 16 digits are one too many.
    EXPECT_FALSE(decimaltext::heldByDouble("1234567890123456", 16));
    EXPECT_TRUE(decimaltext::heldByDouble("0.000", 5));
}

TEST(DecimalText, TextsSortByValueThenNonNumbersByBytes) {
    // In order; texts on one line are equal.
    const std::vector<std::vector<std::string>> ordered = {
        {"-1E3", "-1000.000"}, {"-100.01"}, {"-10"}, {"-9"}, {"-.5", "-0.50"}, {"0", "-0", "0.00", "0e5"},
        {".00000000000000000000000000000000000001"}, {"1E-5"}, {"1.5", "1.50", "015e-1"}, {"9"}, {"10"},
        {"99999999999999999999999999999999999999"}, {"1E38"}, {""}, {"abc"}, {"abd"},
    };
    // Each text is compared with each, itself included and in both directions, so a comparison
    // that is not symmetric fails.
    for (size_t i = 0; i < ordered.size(); ++i) {
        for (size_t j = 0; j < ordered.size(); ++j) {
            for (const std::string& a : ordered[i]) {
                for (const std::string& b : ordered[j]) {
                    int c = decimaltext::compareText(a.data(), a.size(), b.data(), b.size());
                    int want = i < j ? -1 : (i > j ? 1 : 0);
                    EXPECT_EQ(c < 0 ? -1 : (c > 0 ? 1 : 0), want) << "'" << a << "' vs '" << b << "'";
                }
            }
        }
    }
}

}  // namespace
