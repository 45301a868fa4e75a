// Code paths of one move: the whole RecordMove and each conversion alone, with
// printf's "%.1f" of the same values beside them for comparison.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

#include "move_meter.h"
#include "readout_format.h"

namespace {

// Rates and intervals as a running meter produces them: 1000 / AverageMs for
// averages between 0.1 and 100 ms, intervals between 0.1 ms and 1 s.
struct Samples {
    std::array<long double, 1024> rates;
    std::array<long double, 1024> intervals;
    Samples()
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> average(0.1f, 99.9f);
        std::uniform_real_distribution<long double> interval(0.1L, 1000.0L);
        for (auto& r : rates)
            r = 1000.0L / static_cast<long double>(average(random));
        for (auto& i : intervals)
            i = interval(random);
    }
};
const Samples& TheSamples()
{
    static const Samples samples;
    return samples;
}

// 8 kHz at a 10 MHz counter, with a little jitter so the texts vary.
std::int64_t Reading = 0;
std::int64_t TenMegahertz() { return 10'000'000; }
std::int64_t EightKilohertz() { return Reading += 1250 + (Reading >> 3) % 7 - 3; }

void BM_RecordMove(benchmark::State& state)
{
    SetMeterCounter({&TenMegahertz, &EightKilohertz});
    StartMeter();
    RecordMove();
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordMove());
    SetMeterCounter(SteadyClockCounter());
}
BENCHMARK(BM_RecordMove);

void BM_RecordMoveSteadyClock(benchmark::State& state)
{
    StartMeter();
    RecordMove();
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordMove());
}
BENCHMARK(BM_RecordMoveSteadyClock);

template <typename Convert>
void OverSamples(benchmark::State& state, const std::array<long double, 1024>& values, Convert convert)
{
    std::size_t i = 0;
    for (auto _ : state) {
        convert(values[i]);
        i = (i + 1) % values.size();
    }
}

void BM_RateText(benchmark::State& state)
{
    OverSamples(state, TheSamples().rates, [](long double v) { benchmark::DoNotOptimize(RateText(v)); });
}
BENCHMARK(BM_RateText);

void BM_SnprintfRate(benchmark::State& state)
{
    OverSamples(state, TheSamples().rates, [](long double v) {
        char text[64];
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.1Lf", v));
        benchmark::DoNotOptimize(text);
    });
}
BENCHMARK(BM_SnprintfRate);

void BM_SnprintfRateAsDouble(benchmark::State& state)
{
    OverSamples(state, TheSamples().rates, [](long double v) {
        char text[64];
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v)));
        benchmark::DoNotOptimize(text);
    });
}
BENCHMARK(BM_SnprintfRateAsDouble);

void BM_IntervalText(benchmark::State& state)
{
    OverSamples(state, TheSamples().intervals, [](long double v) { benchmark::DoNotOptimize(IntervalText(v)); });
}
BENCHMARK(BM_IntervalText);

void BM_SnprintfInterval(benchmark::State& state)
{
    OverSamples(state, TheSamples().intervals, [](long double v) {
        char text[64];
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.0Lf", v));
        benchmark::DoNotOptimize(text);
    });
}
BENCHMARK(BM_SnprintfInterval);

void BM_Decimal18Fast(benchmark::State& state)
{
    OverSamples(state, TheSamples().rates, [](long double v) {
        Decimal18 d;
        benchmark::DoNotOptimize(ToDecimal18Fast(v, d));
        benchmark::DoNotOptimize(d);
    });
}
BENCHMARK(BM_Decimal18Fast);

void BM_Decimal18General(benchmark::State& state)
{
    OverSamples(state, TheSamples().rates, [](long double v) { benchmark::DoNotOptimize(ToDecimal18General(v)); });
}
BENCHMARK(BM_Decimal18General);

}  // namespace

BENCHMARK_MAIN();
