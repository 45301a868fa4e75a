// The readout texts, row by row as the tool must show them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "readout_format.h"

namespace {

constexpr long double Inf = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// Every conversion reads the process-wide separator; put it back after each test.
class ReadoutFormat : public ::testing::Test {
protected:
    void TearDown() override { DecimalMark = '.'; }
};

struct IntervalCase {
    long double intervalMs;
    const char* text;
    friend std::ostream& operator<<(std::ostream& os, const IntervalCase& c)
    {
        return os << static_cast<double>(c.intervalMs) << " -> " << c.text;
    }
};

class IntervalTextTable : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTextTable, RoundsToWholeMillisecondsTiesToEven)
{
    EXPECT_EQ(IntervalText(GetParam().intervalMs), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Documented, IntervalTextTable, ::testing::Values(
    IntervalCase{0.0L, "0"},
    IntervalCase{0.4L, "0"},
    IntervalCase{0.5L, "0"},
    IntervalCase{1.5L, "2"},
    IntervalCase{2.5L, "2"},
    IntervalCase{3.5L, "4"},
    IntervalCase{7.9L, "8"},
    IntervalCase{16.49L, "16"},
    IntervalCase{99.5L, "100"},
    IntervalCase{100.5L, "100"},
    IntervalCase{1234.5L, "1234"},
    IntervalCase{1000000.0L, "1000000"},
    IntervalCase{-0.5L, "0"},
    IntervalCase{-2.5L, "-2"}));

// Values a running meter never passes: no undefined behaviour, a readable text.
INSTANTIATE_TEST_SUITE_P(OutsideTheMeter, IntervalTextTable, ::testing::Values(
    IntervalCase{-0.0L, "0"},
    IntervalCase{NaN, "NAN"},
    IntervalCase{-NaN, "NAN"},
    IntervalCase{Inf, "INF"},
    IntervalCase{-Inf, "-INF"},
    IntervalCase{0x1p63L - 1, "9223372036854775807"},
    IntervalCase{-0x1p63L, "-9223372036854775808"},
    IntervalCase{0x1p63L - 0.5L, "9.22337203685477581E18"},  // ties up to 2^63: beyond 64 bits
    IntervalCase{0x1p63L, "9.22337203685477581E18"},
    IntervalCase{-0x1p63L - 1, "-9.22337203685477581E18"},
    IntervalCase{1e30L, "1E30"},
    IntervalCase{std::numeric_limits<long double>::max(), "1.18973149535723177E4932"}));

struct FixedCase {
    long double value;
    int precision;
    int decimals;
    const char* text;
    friend std::ostream& operator<<(std::ostream& os, const FixedCase& c)
    {
        return os << static_cast<double>(c.value) << " (" << c.precision << "," << c.decimals
                  << ") -> " << c.text;
    }
};

class FormatFixedTable : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTable, GivesTheDocumentedText)
{
    const FixedCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals), c.text);
}

TEST_P(FormatFixedTable, WriteFixedAgreesAndStaysInTheBuffer)
{
    const FixedCase& c = GetParam();
    char text[ReadoutBufferSize];
    const std::size_t length = WriteFixed(text, c.value, c.precision, c.decimals);
    ASSERT_LT(length, ReadoutBufferSize);
    EXPECT_EQ(std::string(text, length), c.text);
}

INSTANTIATE_TEST_SUITE_P(RateShape, FormatFixedTable, ::testing::Values(
    FixedCase{99.94L, 3, 1, "99.9"},
    FixedCase{99.95L, 3, 1, "100.0"},
    FixedCase{99.96L, 3, 1, "100.0"},
    FixedCase{125.37L, 3, 1, "125.0"},
    FixedCase{125.5L, 3, 1, "126.0"},
    FixedCase{999.49L, 3, 1, "999.0"},
    FixedCase{999.5L, 3, 1, "1E3"},
    FixedCase{999.94L, 3, 1, "1E3"},
    FixedCase{999.96L, 3, 1, "1E3"},
    FixedCase{1234.5L, 3, 1, "1.23E3"},
    FixedCase{1235.0L, 3, 1, "1.24E3"},
    FixedCase{1205.0L, 3, 1, "1.21E3"},
    FixedCase{12345.0L, 3, 1, "1.23E4"},
    FixedCase{123456789.0L, 3, 1, "1.23E8"},
    FixedCase{1.5e10L, 3, 1, "1.5E10"},
    FixedCase{7.1234L, 3, 1, "7.1"},
    FixedCase{9.96L, 3, 1, "10.0"},
    FixedCase{0.25L, 3, 1, "0.3"},
    FixedCase{0.06L, 3, 1, "0.1"},
    FixedCase{0.05L, 3, 1, "0.1"},
    FixedCase{0.049L, 3, 1, "0.0"},
    FixedCase{0.004L, 3, 1, "0.0"},
    FixedCase{0.0L, 3, 1, "0.0"},
    FixedCase{-0.0L, 3, 1, "0.0"},
    FixedCase{-33.333L, 3, 1, "-33.3"},
    FixedCase{-0.04L, 3, 1, "0.0"},
    FixedCase{-0.06L, 3, 1, "-0.1"},
    FixedCase{-1234.5L, 3, 1, "-1.23E3"},
    FixedCase{12.34999999999999999L, 3, 1, "12.4"},  // its 18 digits read 12.3500000000000000
    FixedCase{12.3499999999999999L, 3, 1, "12.3"},
    FixedCase{Inf, 3, 1, "INF"},
    FixedCase{-Inf, 3, 1, "-INF"},
    FixedCase{NaN, 3, 1, "NAN"},
    FixedCase{-NaN, 3, 1, "NAN"}));

INSTANTIATE_TEST_SUITE_P(OtherArguments, FormatFixedTable, ::testing::Values(
    FixedCase{0.4L, 3, 0, "0"},
    FixedCase{0.6L, 3, 0, "1"},
    FixedCase{0.01234L, 3, 3, "0.012"},
    FixedCase{0.000123L, 3, 5, "0.00012"},
    FixedCase{123.456L, 5, 2, "123.46"},
    FixedCase{123.456L, 2, 2, "1.2E2"},
    FixedCase{33.333L, 1, 1, "33.0"},
    FixedCase{33.333L, 2, 1, "33.0"},
    // Out-of-range arguments are brought into range: precision 2..18, decimals 0..18.
    FixedCase{123.456L, 40, 2, "123.46"},
    FixedCase{0.5L, 3, -4, "1"},
    FixedCase{1.0L / 3, 18, 30, "0.333333333333333333"},
    // The widest shapes: every kept digit written, the buffer never overruns.
    FixedCase{-123456789012345678.0L, 18, 18, "-123456789012345678.000000000000000000"},
    FixedCase{-std::numeric_limits<long double>::max(), 18, 18, "-1.18973149535723177E4932"},
    FixedCase{std::numeric_limits<long double>::denorm_min(), 18, 18, "0.000000000000000000"},
    FixedCase{999999999999999999.5L, 18, 0, "1E18"}));

struct RateCase {
    float averageMs;
    const char* text;
    friend std::ostream& operator<<(std::ostream& os, const RateCase& c)
    {
        return os << c.averageMs << " ms -> " << c.text;
    }
};

class RateTextTable : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTextTable, RendersTheReciprocalOfTheAverage)
{
    const long double rate = 1000.0L / static_cast<long double>(GetParam().averageMs);
    EXPECT_EQ(RateText(rate), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Documented, RateTextTable, ::testing::Values(
    RateCase{std::nextafter(100.0f, 0.0f), "10.0"},
    RateCase{80.0f, "12.5"},
    RateCase{64.0f, "15.6"},
    RateCase{32.0f, "31.3"},
    RateCase{30.0f, "33.3"},
    RateCase{27.8f, "36.0"},
    RateCase{16.0f, "62.5"},
    RateCase{10.0f, "100.0"},
    RateCase{8.0f, "125.0"},
    RateCase{7.0f, "143.0"},
    RateCase{3.0f, "333.0"},
    RateCase{1.0006f, "999.0"},
    RateCase{1.0004f, "1E3"},
    RateCase{1.0f, "1E3"},
    RateCase{0.8f, "1.25E3"},
    RateCase{0.5f, "2E3"},
    RateCase{0.1f, "1E4"},
    RateCase{0.0001f, "1E7"}));

struct MarkCase {
    long double value;
    const char* rateText;
    const char* intervalText;
};

TEST_F(ReadoutFormat, DecimalMarkStandsInEveryFormOfTheRateButNeverInTheInterval)
{
    const MarkCase cases[] = {
        {100.0L / 3, "33,3", "33"},
        {1234.5L, "1,23E3", "1234"},
        {125.0L, "125,0", "125"},
        {0.0L, "0,0", "0"},
    };
    DecimalMark = ',';
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.rateText);
        EXPECT_EQ(RateText(c.value), c.rateText);
        EXPECT_EQ(IntervalText(c.value), c.intervalText);
    }
}

TEST_F(ReadoutFormat, NoThousandsSeparatorEver)
{
    DecimalMark = ',';
    EXPECT_EQ(FormatFixed(1234567.0L, 18, 2), "1234567,00");
    EXPECT_EQ(IntervalText(1234567.0L), "1234567");
}

}  // namespace
