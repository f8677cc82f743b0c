#pragma once
// Heap allocations made through operator new since the program started (a replaced global
// operator new counts them), for the per-step figures of the engine benchmarks.
namespace velkora::bench {
long long allocations();
} // namespace velkora::bench
