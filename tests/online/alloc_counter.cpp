/*
 * Replaces the global operator new and delete with malloc and free versions that add to one atomic
 * tally while at least one AllocationCount is alive. Each object remembers the tally at its
 * construction and news() returns the growth since then, so objects may overlap. Both atomics are
 * global, so allocations of other threads count too.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_news{0};
std::atomic<int> g_counting{0};
} // namespace

namespace velkora::test {

AllocationCount::AllocationCount() : start_(g_news.load()) {
    ++g_counting;
}
AllocationCount::~AllocationCount() {
    --g_counting;
}
std::size_t AllocationCount::news() const {
    return g_news.load() - start_;
}

} // namespace velkora::test

#if VELKORA_COUNTS_ALLOCATIONS
namespace {
void* counted(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed) > 0) g_news.fetch_add(1, std::memory_order_relaxed);
    // Asks for 1 byte when n is 0, because malloc(0) may return null.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (g_counting.load(std::memory_order_relaxed) > 0) g_news.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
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
#endif
