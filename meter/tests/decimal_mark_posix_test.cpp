// The decimal mark comes from the user's numeric locale, and nothing else
// depends on the C library's current locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "decimal_mark.h"
#include "exact_values.h"
#include "readout_format.h"

namespace {

// Sets the locale variables of the environment for one test and restores them.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved in the order of Names, because TearDown pairs the two by index.
        for (const char* name : Names)
            saved_.push_back(Save(name));
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < std::size(Names); ++i) {
            // A variable that was unset before the test is removed again, not left as an empty
            // string.
            if (saved_[i])
                setenv(Names[i], saved_[i]->c_str(), 1);
            else
                unsetenv(Names[i]);
        }
        std::setlocale(LC_ALL, "C");
        // DecimalMark is a process-wide global, so a mark loaded by one test would otherwise show
        // up in the texts of the next.
        DecimalMark = '.';
    }
    // All three variables are set or cleared together, so nothing from the developer's own
    // environment can decide the outcome. LC_ALL takes precedence over LC_NUMERIC, and that over
    // LANG.
    static void Use(const char* lcAll, const char* lcNumeric, const char* lang)
    {
        Set("LC_ALL", lcAll);
        Set("LC_NUMERIC", lcNumeric);
        Set("LANG", lang);
    }

private:
    static constexpr const char* Names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
    static std::optional<std::string> Save(const char* name)
    {
        const char* value = std::getenv(name);
        // Copied into a string because a later setenv or unsetenv may invalidate the pointer from
        // getenv.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // GoogleTest builds a new fixture object for each test, so this starts empty every time.
    std::vector<std::optional<std::string>> saved_;
};

// A null pointer means the variable is unset while the case runs.
struct MarkCase {
    const char* name;
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    char mark;
};

class DecimalMarkFromLocale : public LocaleEnvironment, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(DecimalMarkFromLocale, TakesASingleByteSymbolOrFallsBackToFullStop)
{
    const MarkCase& c = GetParam();
    Use(c.lcAll, c.lcNumeric, c.lang);
    // No case expects this mark, so even the fallback cases pass only if LoadDecimalMark really
    // writes a full stop.
    DecimalMark = '?';
    LoadDecimalMark();
    EXPECT_EQ(DecimalMark, c.mark);
}

INSTANTIATE_TEST_SUITE_P(RealLocales, DecimalMarkFromLocale, ::testing::Values(
    MarkCase{"GermanByLang", nullptr, nullptr, "de_DE.UTF-8", ','},
    MarkCase{"GermanNumericOnly", nullptr, "de_DE.UTF-8", "C", ','},
    MarkCase{"LcAllOverridesNumeric", "C", "de_DE.UTF-8", "de_DE.UTF-8", '.'},
    // Pashto's decimal symbol is U+066B, two bytes in UTF-8.
    MarkCase{"MultiByteSymbol", nullptr, nullptr, "ps_AF.UTF-8", '.'},
    MarkCase{"PlainC", nullptr, nullptr, "C", '.'},
    MarkCase{"NothingSet", nullptr, nullptr, nullptr, '.'},
    MarkCase{"LocaleNotInstalled", nullptr, nullptr, "xx_NOWHERE.UTF-8", '.'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocaleEnvironment, ConversionsIgnoreTheCurrentCLocale)
{
    // A toolkit calls setlocale(LC_ALL, "") at start-up; on a German desktop
    // a printf-based conversion would then write a comma.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the test locale is not generated";
    // Three digits are kept, 333, and the decimal place is filled with a zero.
    EXPECT_EQ(RateText(Ratio(1000, 3)), "333.0");
    EXPECT_EQ(RateText(Ratio(100, 3)), "33.3");
    // Four integer digits exceed the precision of 3, which selects the exponent form.
    EXPECT_EQ(RateText(Ratio(12345, 10)), "1.23E3");
    EXPECT_EQ(FormatFixed(Ratio(123, 1000000), 3, 5), "0.00012");
    // The first non-zero digit of 1E-30 lies beyond 18 decimals, so only zeros remain.
    EXPECT_EQ(FormatFixed(Int(1) / (Int(1000000000000000) * Int(1000000000000000)), 18, 18), "0.000000000000000000");
    // 1234567.5 is a tie and goes to the even neighbour.
    EXPECT_EQ(IntervalText(Ratio(2469135, 2)), "1234568");
    // Too large for 64 bits, so the text comes from WriteFixed instead.
    EXPECT_EQ(IntervalText(Int(1000000000000000) * Int(1000000000000000)), "1E30");
}

}  // namespace
