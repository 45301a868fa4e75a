// The decimal mark comes from the user's default locale. The locale is the
// process's own from its start, so CTest runs this test once per locale and
// names the mark it must find in MOUSE_RATE_EXPECTED_DECIMAL_MARK.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "decimal_mark.h"
#include "exact_values.h"
#include "readout_format.h"

namespace {

TEST(DecimalMarkFromUserLocale, TakesTheUsersSingleCharacterSymbol)
{
    const char* expected = std::getenv("MOUSE_RATE_EXPECTED_DECIMAL_MARK");
    ASSERT_NE(expected, nullptr) << "run through CTest, which names the expected mark";
    ASSERT_EQ(std::string(expected).size(), 1u);
    DecimalMark = '?';
    LoadDecimalMark();
    EXPECT_EQ(DecimalMark, expected[0]);
    EXPECT_EQ(RateText(Ratio(100, 3)), std::string("33") + expected[0] + "3");
    DecimalMark = '.';
}

}  // namespace
