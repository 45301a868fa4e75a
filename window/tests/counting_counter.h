// A meter counter for tests: steps a fixed interval at each reading and
// counts the readings, i.e. the runs of RecordMove, i.e. the handler runs.
#pragma once

#include <cstdint>

#include "move_meter.h"

namespace counting_counter {

inline constexpr std::int64_t Frequency = 10'000'000;  // 10 MHz, 0.1 us ticks
inline std::int64_t StepTicks = 80'000;                // 8 ms per reading
inline std::int64_t AlternateTicks = 0;                 // when set, every other step
inline std::int64_t Ticks = 0;                          // never goes backwards
inline long Reads = 0;                                  // tests reset this freely

inline std::int64_t ReadFrequency() { return Frequency; }
inline std::int64_t ZeroFrequency() { return 0; }
inline std::int64_t Read()
{
    ++Reads;
    Ticks += AlternateTicks != 0 && Reads % 2 == 0 ? AlternateTicks : StepTicks;
    return Ticks;
}

inline void Install() { SetMeterCounter({&ReadFrequency, &Read}); }
// StartMeter and RecordMove throw with this one in place.
inline void InstallBroken() { SetMeterCounter({&ZeroFrequency, &Read}); }

}  // namespace counting_counter
