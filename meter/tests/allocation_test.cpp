// A move allocates nothing on the heap: both texts fit std::string's small buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "move_meter.h"

namespace {
std::atomic<long> Allocations{0};
}

void* operator new(std::size_t size)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::int64_t Reading = 0;
std::int64_t TenMegahertz() { return 10'000'000; }
// Intervals from a fraction of a millisecond to several seconds.
std::int64_t NextReading() { return Reading += 1 + (Reading * 7919) % 40'000'000; }

TEST(MoveAllocations, NoMoveAllocates)
{
    SetMeterCounter({&TenMegahertz, &NextReading});
    StartMeter();
    RecordMove();
    const long before = Allocations.load();
    for (int i = 0; i < 100000; ++i) {
        const auto texts = RecordMove();
        ASSERT_TRUE(texts.has_value());
    }
    EXPECT_EQ(Allocations.load() - before, 0);
    SetMeterCounter(SteadyClockCounter());
}

}  // namespace
