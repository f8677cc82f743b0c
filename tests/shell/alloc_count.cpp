// Counts heap allocations while a test asks for it (the audio's allocation-free paths).
#include <atomic>
#include <cstdlib>
#include <new>

#include "alloc_count.h"

namespace {
// Atomic because any thread may allocate while a test is counting. The total is never reset.
std::atomic<long long> g_allocations{0};
std::atomic<bool> g_counting{false};

void* counted(std::size_t n) {
    // Relaxed order is enough, since the counter guards no other data.
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

namespace velkora::test {
AllocationCount::AllocationCount() : start_(g_allocations.load()) {
    g_counting = true;
}
AllocationCount::~AllocationCount() {
    g_counting = false;
}
long long AllocationCount::count() const {
    // The difference from the total at construction: 12 then and 15 now gives 3.
    return g_allocations.load() - start_;
}
} // namespace velkora::test

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
// Reports failure by returning null, since this form must not throw.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return std::malloc(n ? n : 1);
}
// Each operator new here takes its memory from malloc, so each delete must give it back with free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
