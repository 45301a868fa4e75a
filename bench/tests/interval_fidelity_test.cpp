// Interval fidelity: per-move pairing of sent and handled times, and the
// nearest-rank percentiles the benchmark reports.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "interval_fidelity.h"

namespace {

using Times = std::vector<std::int64_t>;

// Times are in nanoseconds, sent[i] and handled[i] belonging to the same move. The two lists may
// start from different origins, since only the differences between neighbours are compared.
struct FidelityCase {
    const char* name;
    Times sent;
    Times handled;
    IntervalFidelity expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FidelityCase. A failure then names the case instead of dumping the struct's bytes.
void PrintTo(const FidelityCase& c, std::ostream* out) { *out << c.name; }

class Fidelity : public testing::TestWithParam<FidelityCase> {};

TEST_P(Fidelity, ComparesEachHandledIntervalWithItsSentOne)
{
    const FidelityCase& c = GetParam();
    const IntervalFidelity f = MeasureIntervalFidelity(c.sent, c.handled);
    // N moves give N - 1 intervals, so four moves are expected to report 3.
    EXPECT_EQ(f.intervals, c.expected.intervals);
    EXPECT_EQ(f.p50Ns, c.expected.p50Ns);
    EXPECT_EQ(f.p90Ns, c.expected.p90Ns);
    EXPECT_EQ(f.p99Ns, c.expected.p99Ns);
    EXPECT_EQ(f.maxNs, c.expected.maxNs);
}

// Expected values are positional: the interval count, then p50, p90, p99 and max. In batch_of_two
// the sent intervals are 125, 125, 125 and the handled ones 125, 250, 1, so the errors sort to 0,
// 124, 125; p50 takes rank 2 of 3, which is 124. Case names become test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Streams, Fidelity,
    testing::Values(
        // A constant latency changes no interval.
        FidelityCase{"constant_latency", {0, 125, 250, 375}, {1000, 1125, 1250, 1375}, {3, 0, 0, 0, 0}},
        // The injector woke late for move 2; the client followed it exactly.
        FidelityCase{"late_send_not_charged", {0, 100, 260, 300}, {50, 150, 310, 350}, {3, 0, 0, 0, 0}},
        // One move handled 30 late stretches one interval and shortens the next.
        FidelityCase{"one_late_move", {0, 100, 200, 300, 400}, {1000, 1100, 1230, 1300, 1400}, {4, 0, 30, 30, 30}},
        // Two moves read in one batch: a whole period lost, then nearly regained.
        FidelityCase{"batch_of_two", {0, 125, 250, 375}, {10, 135, 385, 386}, {3, 124, 125, 125, 125}},
        // Errors are magnitudes: early and late count alike.
        FidelityCase{"early_and_late", {0, 100, 200}, {1000, 1060, 1200}, {2, 40, 40, 40, 40}}),
    [](const testing::TestParamInfo<FidelityCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    Times sent;
    Times handled;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class FidelityRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(FidelityRefuses, StreamsThatCannotBePaired)
{
    EXPECT_THROW(MeasureIntervalFidelity(GetParam().sent, GetParam().handled), std::invalid_argument);
}

// time_not_recorded has equal counts, yet the 0 among its handled times must be refused as a
// missing record. A sent time of 0 is valid, as the accepted streams start there. one_move pairs
// up but leaves no interval to measure.
INSTANTIATE_TEST_SUITE_P(
    Streams, FidelityRefuses,
    testing::Values(RefusedCase{"a_move_lost", {0, 100, 200}, {0, 100}},
                    RefusedCase{"one_move", {0}, {5}},
                    RefusedCase{"no_moves", {}, {}},
                    RefusedCase{"time_not_recorded", {0, 100, 200}, {10, 0, 210}}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

struct RankCase {
    const char* name;
    int count;  // the values 1..count
    int percent;
    std::int64_t expected;
};

void PrintTo(const RankCase& c, std::ostream* out) { *out << c.name; }

class Rank : public testing::TestWithParam<RankCase> {};

TEST_P(Rank, IsTheSmallestValueWithThePercentAtOrBelowIt)
{
    Times values(static_cast<std::size_t>(GetParam().count));
    // Filling with 1..count makes each value equal its rank, so the expected result is count *
    // percent / 100 rounded up: 101 values at p50 give 50.5, hence 51.
    std::iota(values.begin(), values.end(), 1);
    EXPECT_EQ(NearestRank(values, GetParam().percent), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Percentiles, Rank,
    testing::Values(RankCase{"one_value_p50", 1, 50, 1},
                    RankCase{"one_value_p100", 1, 100, 1},
                    RankCase{"ten_p50", 10, 50, 5},
                    RankCase{"ten_p90", 10, 90, 9},
                    RankCase{"ten_p99_is_the_max", 10, 99, 10},
                    RankCase{"hundred_p99", 100, 99, 99},
                    RankCase{"hundred_and_one_p50_rounds_up", 101, 50, 51},
                    RankCase{"hundred_and_one_p99_rounds_up", 101, 99, 100},
                    RankCase{"p1_is_the_min", 100, 1, 1}),
    [](const testing::TestParamInfo<RankCase>& info) { return std::string(info.param.name); });

// The parameterised cases run as Percentiles/Rank, so this plain TEST can share the name Rank
// without mixing two fixtures in one suite.
TEST(Rank, RefusesAPercentOutsideItsRangeOrNoValues)
{
    const Times values{1, 2, 3};
    // 0 and 101 lie just outside the accepted range, whose ends 1 and 100 are covered above.
    EXPECT_THROW(NearestRank(values, 0), std::invalid_argument);
    EXPECT_THROW(NearestRank(values, 101), std::invalid_argument);
    EXPECT_THROW(NearestRank(Times{}, 50), std::invalid_argument);
}

}  // namespace
