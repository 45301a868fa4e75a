// Code paths of one move: the whole RecordMove and each conversion alone, with
// printf's "%.1f" of the same values beside them for comparison; and the
// portable extended arithmetic beside the x87's native long double doing the
// same work.
#include <benchmark/benchmark.h>

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <random>

#include "extended.h"
#include "move_arithmetic.h"
#include "move_meter.h"
#include "readout_format.h"

namespace {

// Rates and intervals as a running meter produces them: 1000 / AverageMs for
// averages between 0.1 and 100 ms, intervals between 0.1 ms and 1 s at 10 MHz;
// each both as the portable type and as the native long double.
struct Samples {
    std::array<float, 1024> averages;
    std::array<std::int64_t, 1024> ticks;
    std::array<Extended, 1024> rates;
    std::array<Extended, 1024> intervals;
    std::array<long double, 1024> nativeRates;
    std::array<long double, 1024> nativeIntervals;
    Samples()
    {
        // The fixed seed repeats the same draws, so two runs of one build time the same values.
        std::mt19937 random(42);
        std::uniform_real_distribution<float> average(0.1f, 99.9f);
        std::uniform_int_distribution<std::int64_t> tick(1'000, 10'000'000);
        for (std::size_t i = 0; i < rates.size(); ++i) {
            averages[i] = average(random);
            ticks[i] = tick(random);
            rates[i] = Extended::FromInt64(1000) / Extended::FromFloat(averages[i]);
            // Divides before multiplying, as the native line below does, so both types round at
            // the same steps: 12'500 ticks become 0.00125 s, then 1.25 ms.
            intervals[i] = Extended::FromInt64(ticks[i]) / Extended::FromInt64(10'000'000) * Extended::FromInt64(1000);
            nativeRates[i] = 1000.0L / static_cast<long double>(averages[i]);
            nativeIntervals[i] = static_cast<long double>(ticks[i]) / 10'000'000.0L * 1000.0L;
        }
    }
};
const Samples& TheSamples()
{
    // Built on the first call and shared from then on. The benchmarks call this before their loops
    // start, so filling the arrays is not timed.
    static const Samples samples;
    return samples;
}

// 8 kHz at a 10 MHz counter, with a little jitter so the texts vary.
std::int64_t Reading = 0;
std::int64_t TenMegahertz() { return 10'000'000; }
// 10'000'000 / 8'000 is 1250 ticks a move, and the remainder less 3 shifts that by -3 to 3. From 0
// the first step is 1247; then 1247 >> 3 is 155, 155 % 7 is 1, and the next step is 1248. The
// count runs on between calls of the benchmark and is not reset.
std::int64_t EightKilohertz() { return Reading += 1250 + (Reading >> 3) % 7 - 3; }

void BM_RecordMove(benchmark::State& state)
{
    // A made-up counter keeps the cost of reading a real clock out of the figure and gives the
    // meter a steady 8 kHz stream, however fast the loop runs.
    SetMeterCounter({&TenMegahertz, &EightKilohertz});
    StartMeter();
    // One move before the timing starts, so that the first timed move already has one before it.
    RecordMove();
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordMove());
    // Puts the real clock back, because the counter is shared state and the next benchmark
    // installs none of its own.
    SetMeterCounter(SteadyClockCounter());
}
BENCHMARK(BM_RecordMove);

// Runs on whatever counter is in place, which after BM_RecordMove is the steady clock. The figure
// then includes the clock read, and the intervals are the loop's own short ones instead of 125
// microseconds.
void BM_RecordMoveSteadyClock(benchmark::State& state)
{
    StartMeter();
    RecordMove();
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordMove());
}
BENCHMARK(BM_RecordMoveSteadyClock);

// Walks the samples so that the figure averages over many values and does not rest on one. Convert
// is a template parameter, which lets the compiler inline the lambda. The lambda must pass its
// result to DoNotOptimize itself, or the work could be dropped.
template <typename Value, typename Convert>
void OverSamples(benchmark::State& state, const std::array<Value, 1024>& values, Convert convert)
{
    std::size_t i = 0;
    for (auto _ : state) {
        convert(values[i]);
        // Index 1023 is followed by 0, so the iteration count need not be a multiple of 1024.
        i = (i + 1) % values.size();
    }
}

void BM_RateText(benchmark::State& state)
{
    OverSamples(state, TheSamples().rates, [](Extended v) { benchmark::DoNotOptimize(RateText(v)); });
}
BENCHMARK(BM_RateText);

void BM_SnprintfRate(benchmark::State& state)
{
    OverSamples(state, TheSamples().nativeRates, [](long double v) {
        char text[64];
        // The L in the format must stay with the long double argument; without it printf would
        // read the wrong type. The buffer is handed over as well as the length, so the written
        // text counts as used.
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.1Lf", v));
        benchmark::DoNotOptimize(text);
    });
}
BENCHMARK(BM_SnprintfRate);

void BM_SnprintfRateAsDouble(benchmark::State& state)
{
    // Narrowing to double first shows what printf costs without the long double path.
    OverSamples(state, TheSamples().nativeRates, [](long double v) {
        char text[64];
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v)));
        benchmark::DoNotOptimize(text);
    });
}
BENCHMARK(BM_SnprintfRateAsDouble);

void BM_IntervalText(benchmark::State& state)
{
    OverSamples(state, TheSamples().intervals, [](Extended v) { benchmark::DoNotOptimize(IntervalText(v)); });
}
BENCHMARK(BM_IntervalText);

void BM_SnprintfInterval(benchmark::State& state)
{
    OverSamples(state, TheSamples().nativeIntervals, [](long double v) {
        char text[64];
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.0Lf", v));
        benchmark::DoNotOptimize(text);
    });
}
BENCHMARK(BM_SnprintfInterval);

void BM_Decimal18Fast(benchmark::State& state)
{
    OverSamples(state, TheSamples().rates, [](Extended v) {
        Decimal18 d;
        // The return value and d are both kept alive, so neither part of the work can be optimised
        // away.
        benchmark::DoNotOptimize(ToDecimal18Fast(v, d));
        benchmark::DoNotOptimize(d);
    });
}
BENCHMARK(BM_Decimal18Fast);

void BM_Decimal18General(benchmark::State& state)
{
    // Takes the same rates in the same order as BM_Decimal18Fast, so the two figures compare
    // directly.
    OverSamples(state, TheSamples().rates, [](Extended v) { benchmark::DoNotOptimize(ToDecimal18General(v)); });
}
BENCHMARK(BM_Decimal18General);

// The arithmetic of one move without the texts: the interval, the average
// folded in and stored as a float, the rate.
void BM_MoveNumbersPortable(benchmark::State& state)
{
    // Bound once outside the loop, so the check that guards the static in TheSamples is not timed.
    const Samples& samples = TheSamples();
    std::size_t i = 0;
    for (auto _ : state) {
        // The average passed in comes from the samples and not from the last result, so no
        // iteration waits for the one before it. The frequency matches the 10 MHz the ticks were
        // drawn for.
        benchmark::DoNotOptimize(PortableMoveNumbers(samples.ticks[i], 10'000'000, samples.averages[i]));
        i = (i + 1) % samples.ticks.size();
    }
}
BENCHMARK(BM_MoveNumbersPortable);

#ifdef MOUSE_RATE_NATIVE_EXTENDED
void BM_MoveNumbersNativeX87(benchmark::State& state)
{
    const Samples& samples = TheSamples();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NativeMoveNumbers(samples.ticks[i], 10'000'000, samples.averages[i]));
        i = (i + 1) % samples.ticks.size();
    }
}
BENCHMARK(BM_MoveNumbersNativeX87);
#endif

// Single operations on the rates and intervals: the portable type, then the
// native long double on the same values.
template <typename Value, typename Operation>
void Pairwise(benchmark::State& state, const std::array<Value, 1024>& a, const std::array<Value, 1024>& b,
              Operation operation)
{
    std::size_t i = 0;
    for (auto _ : state) {
        // Both arrays have 1024 entries by type, so an index kept within a is valid for b too.
        benchmark::DoNotOptimize(operation(a[i], b[i]));
        i = (i + 1) % a.size();
    }
}

void BM_AddPortable(benchmark::State& state)
{
    // A rate plus an interval means nothing as a figure; the arrays just supply operands of varied
    // size.
    Pairwise(state, TheSamples().rates, TheSamples().intervals, [](Extended x, Extended y) { return x + y; });
}
void BM_MultiplyPortable(benchmark::State& state)
{
    Pairwise(state, TheSamples().rates, TheSamples().intervals, [](Extended x, Extended y) { return x * y; });
}
void BM_DividePortable(benchmark::State& state)
{
    Pairwise(state, TheSamples().rates, TheSamples().intervals, [](Extended x, Extended y) { return x / y; });
}
void BM_ToFloatPortable(benchmark::State& state)
{
    // The second operand goes unused; sharing Pairwise keeps the loop the same as for the other
    // operations.
    Pairwise(state, TheSamples().rates, TheSamples().intervals, [](Extended x, Extended) { return x.ToFloat(); });
}
BENCHMARK(BM_AddPortable);
BENCHMARK(BM_MultiplyPortable);
BENCHMARK(BM_DividePortable);
BENCHMARK(BM_ToFloatPortable);

#if LDBL_MANT_DIG == 64
// Built where long double has a 64-bit significand, the x87 format. Elsewhere the type is a
// different one and the comparison would not hold.
void BM_AddNativeX87(benchmark::State& state)
{
    Pairwise(state, TheSamples().nativeRates, TheSamples().nativeIntervals, [](long double x, long double y) { return x + y; });
}
void BM_MultiplyNativeX87(benchmark::State& state)
{
    Pairwise(state, TheSamples().nativeRates, TheSamples().nativeIntervals, [](long double x, long double y) { return x * y; });
}
void BM_DivideNativeX87(benchmark::State& state)
{
    Pairwise(state, TheSamples().nativeRates, TheSamples().nativeIntervals, [](long double x, long double y) { return x / y; });
}
void BM_ToFloatNativeX87(benchmark::State& state)
{
    Pairwise(state, TheSamples().nativeRates, TheSamples().nativeIntervals,
             [](long double x, long double) { return static_cast<float>(x); });
}
BENCHMARK(BM_AddNativeX87);
BENCHMARK(BM_MultiplyNativeX87);
BENCHMARK(BM_DivideNativeX87);
BENCHMARK(BM_ToFloatNativeX87);
#endif

}  // namespace

// Supplies main, which runs what the BENCHMARK lines registered during static initialisation.
BENCHMARK_MAIN();
