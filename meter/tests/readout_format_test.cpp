// The readout texts, row by row as the tool must show them.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "exact_values.h"
#include "readout_format.h"

namespace {

// Turns extended numbers into the interval and rate texts and compares them with fixed strings.
// Tables cover IntervalText, the general FormatFixed with its buffer twin WriteFixed, and
// RateText; inputs are built from integers and quotients, so a row sits exactly where its rounding
// is meant to be tested. The conversions read the global DecimalMark: the tables expect it to be
// '.', and tests that change it use the ReadoutFormat fixture, which resets it.
const Extended Inf = Extended::Infinity();
// Rows use it with both signs, because the text shows no sign for a NaN.
const Extended NaN = Extended::DefaultNaN();

// Every conversion reads the process-wide separator; put it back after each test.
class ReadoutFormat : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a comma cannot leak into the tables.
    void TearDown() override { DecimalMark = '.'; }
};

struct IntervalCase {
    Extended intervalMs;
    const char* text;
    // gtest prints this when a row fails; the bits tell apart values that would look alike in
    // decimal.
    friend std::ostream& operator<<(std::ostream& os, const IntervalCase& c)
    {
        return os << Bits(c.intervalMs) << " -> " << c.text;
    }
};

class IntervalTextTable : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalTextTable, RoundsToWholeMillisecondsTiesToEven)
{
    EXPECT_EQ(IntervalText(GetParam().intervalMs), GetParam().text);
}

// Ties go to the even whole number: 99.5 and 100.5 both give 100, and 1234.5 gives 1234. A
// negative value that rounds to zero loses its minus sign, so -0.5 reads 0.
INSTANTIATE_TEST_SUITE_P(Documented, IntervalTextTable, ::testing::Values(
    IntervalCase{Int(0), "0"},
    IntervalCase{Ratio(4, 10), "0"},
    IntervalCase{Ratio(1, 2), "0"},
    IntervalCase{Ratio(3, 2), "2"},
    IntervalCase{Ratio(5, 2), "2"},
    IntervalCase{Ratio(7, 2), "4"},
    IntervalCase{Ratio(79, 10), "8"},
    IntervalCase{Ratio(1649, 100), "16"},
    IntervalCase{Ratio(199, 2), "100"},
    IntervalCase{Ratio(201, 2), "100"},
    IntervalCase{Ratio(12345, 10), "1234"},
    IntervalCase{Int(1000000), "1000000"},
    IntervalCase{Ratio(-1, 2), "0"},
    IntervalCase{Ratio(-5, 2), "-2"}));

// Values a running meter never passes: no undefined behaviour, a readable text.
INSTANTIATE_TEST_SUITE_P(OutsideTheMeter, IntervalTextTable, ::testing::Values(
    IntervalCase{-Int(0), "0"},
    IntervalCase{NaN, "NAN"},
    IntervalCase{-NaN, "NAN"},
    IntervalCase{Inf, "INF"},
    IntervalCase{-Inf, "-INF"},
    IntervalCase{Int(INT64_MAX), "9223372036854775807"},
    IntervalCase{Int(INT64_MIN), "-9223372036854775808"},
    IntervalCase{Int(INT64_MAX) + Ratio(1, 2), "9.22337203685477581E18"},  // ties up to 2^63: beyond 64 bits
    IntervalCase{-Int(INT64_MIN), "9.22337203685477581E18"},
    IntervalCase{Int(INT64_MIN) - Int(1), "-9.22337203685477581E18"},
    IntervalCase{Int(1000000000000000) * Int(1000000000000000), "1E30"},
    IntervalCase{Extended::Largest(), "1.18973149535723177E4932"}));

struct FixedCase {
    Extended value;
    // Significant digits kept, counted from the first nonzero digit; 125.37 with 3 keeps 125 and
    // fills the decimal place with a zero.
    int precision;
    // Digits written after the mark in the plain form; the exponent form ignores this and drops
    // trailing zeros.
    int decimals;
    const char* text;
    friend std::ostream& operator<<(std::ostream& os, const FixedCase& c)
    {
        return os << Bits(c.value) << " (" << c.precision << "," << c.decimals
                  << ") -> " << c.text;
    }
};

class FormatFixedTable : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTable, GivesTheDocumentedText)
{
    const FixedCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals), c.text);
}

// Runs the same rows through the caller's buffer, so both functions are held to one table.
TEST_P(FormatFixedTable, WriteFixedAgreesAndStaysInTheBuffer)
{
    const FixedCase& c = GetParam();
    char text[ReadoutBufferSize];
    const std::size_t length = WriteFixed(text, c.value, c.precision, c.decimals);
    // Must stop the test on failure: the next line reads length characters from text.
    ASSERT_LT(length, ReadoutBufferSize);
    EXPECT_EQ(std::string(text, length), c.text);
}

INSTANTIATE_TEST_SUITE_P(RateShape, FormatFixedTable, ::testing::Values(
    FixedCase{Ratio(4997, 50), 3, 1, "99.9"},
    FixedCase{Ratio(1999, 20), 3, 1, "100.0"},
    FixedCase{Ratio(2499, 25), 3, 1, "100.0"},
    FixedCase{Ratio(12537, 100), 3, 1, "125.0"},
    FixedCase{Ratio(251, 2), 3, 1, "126.0"},
    FixedCase{Ratio(99949, 100), 3, 1, "999.0"},
    FixedCase{Ratio(1999, 2), 3, 1, "1E3"},
    FixedCase{Ratio(49997, 50), 3, 1, "1E3"},
    FixedCase{Ratio(24999, 25), 3, 1, "1E3"},
    FixedCase{Ratio(2469, 2), 3, 1, "1.23E3"},
    FixedCase{Int(1235), 3, 1, "1.24E3"},
    FixedCase{Int(1205), 3, 1, "1.21E3"},
    FixedCase{Int(12345), 3, 1, "1.23E4"},
    FixedCase{Int(123456789), 3, 1, "1.23E8"},
    FixedCase{Int(15000000000), 3, 1, "1.5E10"},
    FixedCase{Ratio(35617, 5000), 3, 1, "7.1"},
    FixedCase{Ratio(249, 25), 3, 1, "10.0"},
    FixedCase{Ratio(1, 4), 3, 1, "0.3"},
    FixedCase{Ratio(3, 50), 3, 1, "0.1"},
    FixedCase{Ratio(1, 20), 3, 1, "0.1"},
    FixedCase{Ratio(49, 1000), 3, 1, "0.0"},
    FixedCase{Ratio(1, 250), 3, 1, "0.0"},
    FixedCase{Int(0), 3, 1, "0.0"},
    FixedCase{-Int(0), 3, 1, "0.0"},
    FixedCase{Ratio(-33333, 1000), 3, 1, "-33.3"},
    FixedCase{Ratio(-1, 25), 3, 1, "0.0"},
    FixedCase{Ratio(-3, 50), 3, 1, "-0.1"},
    FixedCase{Ratio(-2469, 2), 3, 1, "-1.23E3"},
    FixedCase{Ratio(1234999999999999999, 100000000000000000), 3, 1, "12.4"},  // its 18 digits read 12.3500000000000000
    FixedCase{Ratio(123499999999999999, 10000000000000000), 3, 1, "12.3"},
    FixedCase{Inf, 3, 1, "INF"},
    FixedCase{-Inf, 3, 1, "-INF"},
    FixedCase{NaN, 3, 1, "NAN"},
    FixedCase{-NaN, 3, 1, "NAN"}));

// 123.456 shows both limits: five digits and two decimals give 123.46, while two digits cannot
// hold its integer part and give 1.2E2. The longest plain row takes 38 characters: sign, 18
// digits, mark and 18 decimals. In the last row 999999999999999999.5 rounds up to a nineteenth
// digit and so switches to 1E18.
INSTANTIATE_TEST_SUITE_P(OtherArguments, FormatFixedTable, ::testing::Values(
    FixedCase{Ratio(2, 5), 3, 0, "0"},
    FixedCase{Ratio(3, 5), 3, 0, "1"},
    FixedCase{Ratio(617, 50000), 3, 3, "0.012"},
    FixedCase{Ratio(123, 1000000), 3, 5, "0.00012"},
    FixedCase{Ratio(15432, 125), 5, 2, "123.46"},
    FixedCase{Ratio(15432, 125), 2, 2, "1.2E2"},
    FixedCase{Ratio(33333, 1000), 1, 1, "33.0"},
    FixedCase{Ratio(33333, 1000), 2, 1, "33.0"},
    // Out-of-range arguments are brought into range: precision 2..18, decimals 0..18.
    FixedCase{Ratio(15432, 125), 40, 2, "123.46"},
    FixedCase{Ratio(1, 2), 3, -4, "1"},
    FixedCase{Ratio(1, 3), 18, 30, "0.333333333333333333"},
    // The widest shapes: every kept digit written, the buffer never overruns.
    FixedCase{Int(-123456789012345678), 18, 18, "-123456789012345678.000000000000000000"},
    FixedCase{-Extended::Largest(), 18, 18, "-1.18973149535723177E4932"},
    FixedCase{Extended::SmallestSubnormal(), 18, 18, "0.000000000000000000"},
    FixedCase{Ratio(1999999999999999999, 2), 18, 0, "1E18"}));

struct RateCase {
    // A float, as the meter's average is, so a row such as 27.8f carries the float's own rounding
    // error into the rate.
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
    // The division is done in Extended; dividing as floats would round the rate once more before
    // it is formatted.
    const Extended rate = Int(1000) / Extended::FromFloat(GetParam().averageMs);
    EXPECT_EQ(RateText(rate), GetParam().text);
}

// The two rows near 1 ms stand on either side of the switch: 1000 / 1.0006 is about 999.4 and
// reads 999.0, 1000 / 1.0004 is about 999.6 and reads 1E3. 32 ms gives exactly 31.25, a tie that
// goes up to 31.3.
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

// One value with both of its texts, which round differently: 1234.5 is 1,23E3 as a rate and 1234
// as an interval.
struct MarkCase {
    Extended value;
    const char* rateText;
    const char* intervalText;
};

TEST_F(ReadoutFormat, DecimalMarkStandsInEveryFormOfTheRateButNeverInTheInterval)
{
    const MarkCase cases[] = {
        {Ratio(100, 3), "33,3", "33"},
        {Ratio(12345, 10), "1,23E3", "1234"},
        {Int(125), "125,0", "125"},
        {Int(0), "0,0", "0"},
    };
    // Set once for the whole loop; the fixture puts the point back.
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
    // Eighteen digits of precision keep the number in plain form, where grouping could show; at
    // the rate's three digits it would turn into an exponent form.
    EXPECT_EQ(FormatFixed(Int(1234567), 18, 2), "1234567,00");
    EXPECT_EQ(IntervalText(Int(1234567)), "1234567");
}

}  // namespace
