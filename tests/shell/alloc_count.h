#pragma once
// Heap allocations made (on any thread) while an instance lives.
namespace velkora::test {
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    long long count() const;

private:
    long long start_;
};
} // namespace velkora::test
