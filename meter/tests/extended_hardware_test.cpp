// The portable extended arithmetic against the x87 unit, bit for bit, on
// random operands drawn where software floating point breaks: subnormals and
// the smallest normals, ties, carries out of the significand, overflow and
// underflow edges, huge and tiny quotients, the float thresholds.
// MOUSE_RATE_HARDWARE_PAIRS sets the pairs per operation (the build's
// default when unset), MOUSE_RATE_HARDWARE_SEED the seed; both are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "exact_values.h"
#include "extended.h"
#include "x87_reference.h"

namespace {

#ifdef MOUSE_RATE_X87

constexpr std::uint64_t IntegerBit = Extended::IntegerBit;
constexpr int Bias = Extended::Bias;
constexpr int MaxFinite = Extended::MaxBiasedExponent - 1;

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// Operands in the places where rounding, normalising and range checks go wrong.
class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    std::uint64_t Bits() { return random_(); }
    std::uint64_t Below(std::uint64_t n) { return random_() % n; }
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<std::uint64_t>(high - low + 1))); }

    std::uint64_t Significand()
    {
        switch (Below(9)) {
        case 7: {  // the extremes: a power of two, all ones, and one ulp above a power of two
            constexpr std::uint64_t extremes[] = {IntegerBit, ~std::uint64_t{0}, IntegerBit | 1};
            return extremes[Below(3)];
        }
        case 0: return IntegerBit | (Bits() & 0xFF);                    // just above a power of two
        case 6: return (IntegerBit | Bits()) & ~(~std::uint64_t{0} >> Between(1, 40));  // short: ties in products
        case 1: return ~(Bits() & 0xFF);                                // just below the next: carries
        case 2: return Bits() & ~((std::uint64_t{1} << Below(64)) - 1); // trailing zeros: exact results, ties
        case 3: return IntegerBit | (std::uint64_t{1} << Below(63));    // two bits
        case 4: return Bits() | 0xFFFF000000000000u;                    // a run of ones
        default: return Bits();
        }
    }
    int Exponent()
    {
        switch (Below(5)) {
        case 0: return Between(0, 70);                   // subnormals and the smallest normals
        case 1: return Between(MaxFinite - 70, MaxFinite);  // the largest
        case 2: return Between(Bias - 70, Bias + 70);    // ordinary magnitudes
        default: return Between(0, MaxFinite);
        }
    }
    Extended WithExponent(int biasedExponent)
    {
        biasedExponent = std::clamp(biasedExponent, 0, MaxFinite);
        std::uint64_t significand = Significand();
        significand = biasedExponent == 0 ? significand & ~IntegerBit : significand | IntegerBit;
        return Extended::FromBits(Below(2) != 0, biasedExponent, significand);
    }
    Extended Operand()
    {
        switch (Below(512)) {
        case 0: return Extended::FromBits(Below(2) != 0, 0, 0);
        case 1: return Extended::Infinity(Below(2) != 0);
        default: return WithExponent(Exponent());
        }
    }
    // A result exponent near an edge: underflow into the subnormals, total
    // loss, overflow, or an ordinary one.
    int TargetExponent()
    {
        switch (Below(4)) {
        case 0: return Between(-140, 70);
        case 1: return Between(MaxFinite - 3, MaxFinite + 3);
        case 2: return Between(Bias - 70, Bias + 70);
        default: return Between(0, MaxFinite);
        }
    }

private:
    std::mt19937_64 random_;
};

// One operation: draws its operands, runs soft and hard, returns a
// description of the first difference or an empty string.
using Trial = std::function<std::string(OperandSource&)>;

struct Operation {
    const char* name;
    Trial trial;
};

bool SameBits(Extended x, Extended y)
{
    return x.Negative() == y.Negative() && x.BiasedExponent() == y.BiasedExponent() &&
           x.Significand() == y.Significand();
}

std::string Mismatch(const char* op, Extended a, Extended b, Extended soft, Extended hard)
{
    if (SameBits(soft, hard))
        return {};
    return std::string(op) + " " + Bits(a) + " " + Bits(b) + ": soft " + Bits(soft) + ", x87 " + Bits(hard);
}

Trial Binary(const char* op, Extended (*soft)(Extended, Extended), long double (*hard)(long double, long double),
             int (*partnerExponent)(OperandSource&, int))
{
    return [=](OperandSource& source) {
        const Extended a = source.Operand();
        const Extended b = source.Below(4) == 0 ? source.Operand()
                                                : source.WithExponent(partnerExponent(source, a.BiasedExponent()));
        return Mismatch(op, a, b, soft(a, b), FromLongDouble(hard(ToLongDouble(a), ToLongDouble(b))));
    };
}

// x87 arithmetic, kept out of line so every operation really runs on the unit.
[[gnu::noinline]] long double HardAdd(long double a, long double b) { return a + b; }
[[gnu::noinline]] long double HardSubtract(long double a, long double b) { return a - b; }
[[gnu::noinline]] long double HardMultiply(long double a, long double b) { return a * b; }
[[gnu::noinline]] long double HardDivide(long double a, long double b) { return a / b; }

const Operation Operations[] = {
    {"Add", Binary("+", [](Extended a, Extended b) { return a + b; }, HardAdd,
                   [](OperandSource& s, int e) { return e + s.Between(-140, 140) / (static_cast<int>(s.Below(2)) + 1); })},
    {"Subtract", Binary("-", [](Extended a, Extended b) { return a - b; }, HardSubtract,
                        [](OperandSource& s, int e) { return e + s.Between(-140, 140) / (static_cast<int>(s.Below(2)) + 1); })},
    {"Multiply", Binary("*", [](Extended a, Extended b) { return a * b; }, HardMultiply,
                        [](OperandSource& s, int e) { return s.TargetExponent() - e + Bias; })},
    {"Divide", Binary("/", [](Extended a, Extended b) { return a / b; }, HardDivide,
                      [](OperandSource& s, int e) { return e - s.TargetExponent() + Bias; })},
    {"Compare", [](OperandSource& source) -> std::string {
         const Extended a = source.Operand();
         Extended b = source.Below(2) == 0 ? source.WithExponent(a.BiasedExponent()) : source.Operand();
         if (source.Below(8) == 0)
             b = source.Below(2) == 0 ? a : -a;
         const long double x = ToLongDouble(a), y = ToLongDouble(b);
         if ((a < b) != (x < y) || (a == b) != (x == y) || (a <= b) != (x <= y) || (a > b) != (x > y))
             return "compare " + Bits(a) + " " + Bits(b);
         return {};
     }},
    {"ToFloat", [](OperandSource& source) -> std::string {
         // Around the float's subnormal range, its smallest normal and its overflow.
         int e;
         switch (source.Below(4)) {
         case 0: e = Bias - 151 + source.Between(0, 28); break;
         case 1: e = Bias + 126 + source.Between(0, 3); break;
         case 2: e = Bias + source.Between(-130, 130); break;
         default: e = source.Exponent();
         }
         const Extended a = source.WithExponent(e);
         const float soft = a.ToFloat();
         const volatile float hard = static_cast<float>(ToLongDouble(a));
         if (std::bit_cast<std::uint32_t>(soft) == std::bit_cast<std::uint32_t>(static_cast<float>(hard)))
             return {};
         char text[64];
         std::snprintf(text, sizeof text, ": soft %08x, x87 %08x", std::bit_cast<std::uint32_t>(soft),
                       std::bit_cast<std::uint32_t>(static_cast<float>(hard)));
         return "to float " + Bits(a) + text;
     }},
    {"FromFloatAndInt64", [](OperandSource& source) -> std::string {
         float f;
         do
             f = std::bit_cast<float>(static_cast<std::uint32_t>(source.Bits()));
         while (std::isnan(f));
         const Extended fromFloat = Extended::FromFloat(f);
         const volatile float hardFloat = f;
         if (!SameBits(fromFloat, FromLongDouble(static_cast<long double>(hardFloat))))
             return "from float " + std::to_string(std::bit_cast<std::uint32_t>(f));
         const auto n = static_cast<std::int64_t>(source.Bits() >> source.Below(64));
         const volatile std::int64_t hardInt = n;
         if (!SameBits(Extended::FromInt64(n), FromLongDouble(static_cast<long double>(hardInt))))
             return "from int64 " + std::to_string(n);
         return {};
     }},
    {"RoundToIntegral", [](OperandSource& source) -> std::string {
         const Extended a = source.WithExponent(Bias + source.Between(-3, 66));
         const long double hard = __builtin_rintl(ToLongDouble(a));
         std::int64_t whole = 0;
         if (a.RoundToInt64(whole) != (hard >= -0x1p63L && hard < 0x1p63L) ||
             (a.RoundToInt64(whole) && whole != static_cast<std::int64_t>(hard)))
             return "round to int64 " + Bits(a);
         return Mismatch("rint", a, a, a.RoundToIntegral(), FromLongDouble(hard));
     }},
};

class HardwareComparison : public ::testing::TestWithParam<Operation> {};

TEST_P(HardwareComparison, MatchesTheX87BitForBit)
{
    const std::uint64_t pairs = FromEnvironment("MOUSE_RATE_HARDWARE_PAIRS", 10'000'000);
    const std::uint64_t seed = FromEnvironment("MOUSE_RATE_HARDWARE_SEED", 20261215);
    std::printf("%s: %llu random operand pairs, seed %llu (MOUSE_RATE_HARDWARE_SEED)\n", GetParam().name,
                static_cast<unsigned long long>(pairs), static_cast<unsigned long long>(seed));
    OperandSource source(seed);
    for (std::uint64_t i = 0; i < pairs; ++i) {
        const std::string mismatch = GetParam().trial(source);
        ASSERT_TRUE(mismatch.empty()) << mismatch << " (pair " << i << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(X87, HardwareComparison, ::testing::ValuesIn(Operations),
                         [](const auto& info) { return std::string(info.param.name); });

#else

TEST(HardwareComparison, MatchesTheX87BitForBit)
{
    GTEST_SKIP() << "no x87 long double on this target: the portable arithmetic is held to the tables only";
}

#endif

}  // namespace
