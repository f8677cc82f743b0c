#pragma once
// Counts the heap allocations made through operator new while an AllocationCount lives (not in
// the sanitizer build, whose allocator must stay in place).
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VELKORA_COUNTS_ALLOCATIONS 0
#else
#define VELKORA_COUNTS_ALLOCATIONS 1
#endif

namespace velkora::test {

class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    std::size_t news() const;

private:
    std::size_t start_;
};

} // namespace velkora::test
