// A move allocates nothing on the heap: both texts fit std::string's small buffer.
//
// Every global operator new and delete is replaced, as one pair over malloc
// and free (the aligned forms over-allocated from malloc), and each new counts. Were
// only some replaced, memory from a form left to the runtime (a sanitizer's
// own operator new) would reach this free, which AddressSanitizer stops as
// an alloc-dealloc mismatch, and an allocation through that form would go
// uncounted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "move_meter.h"

namespace {

std::atomic<long> Allocations{0};

void* Allocate(std::size_t size) noexcept
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

// Over-allocated from malloc, with malloc's own pointer kept just below the
// aligned block for FreeAligned (mingw's C library has no aligned_alloc).
void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    void* raw = std::malloc(size + align + sizeof(void*));
    if (raw == nullptr)
        return nullptr;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(align - 1);
    reinterpret_cast<void**>(start)[-1] = raw;
    return reinterpret_cast<void*>(start);
}

void FreeAligned(void* p) noexcept
{
    if (p != nullptr)
        std::free(static_cast<void**>(p)[-1]);
}

void* OrThrow(void* p)
{
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return OrThrow(AllocateAligned(size, alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return OrThrow(AllocateAligned(size, alignment)); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { FreeAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeAligned(p); }

namespace {

std::int64_t Reading = 0;
std::int64_t TenMegahertz() { return 10'000'000; }
// Intervals from a fraction of a millisecond to several seconds.
std::int64_t NextReading() { return Reading += 1 + (Reading * 7919) % 40'000'000; }

// Seen by the compiler as used, so that no new and delete pair is left out.
template <typename T>
void Keep(T* p)
{
    asm volatile("" : : "r"(p) : "memory");
}

struct alignas(64) CacheLine {
    char bytes[64];
};

// The count sees each form of new, also where a sanitizer brings its own.
TEST(MoveAllocations, EveryFormOfNewIsCounted)
{
    const struct {
        const char* form;
        void (*allocate)();
    } forms[] = {
        {"new", [] { auto p = std::make_unique<long>(1); Keep(p.get()); }},
        {"new[]", [] { auto p = std::make_unique<char[]>(100); Keep(p.get()); }},
        {"nothrow new", [] { auto* p = new (std::nothrow) long(1); Keep(p); delete p; }},
        {"aligned new", [] { auto p = std::make_unique<CacheLine>(); Keep(p.get()); }},
        {"aligned new[]", [] { auto p = std::make_unique<CacheLine[]>(3); Keep(p.get()); }},
        {"a long std::string", [] { std::string s(100, 'x'); Keep(s.data()); }},
    };
    for (const auto& form : forms) {
        const long before = Allocations.load();
        form.allocate();
        EXPECT_EQ(Allocations.load() - before, 1) << form.form;
    }
}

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
