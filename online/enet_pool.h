#pragma once
// ENet's own memory (each packet, its bytes, the command that carries it, acknowledgements) from
// free lists by size class, so that sending and receiving stop reaching the system allocator once
// the lists hold as many blocks as are in flight at once. Installed by enet_ready().
#include <cstddef>

namespace velkora::EnetPool {

void* allocate(std::size_t size);
void release(void* block);
// Blocks taken from the system allocator so far.
std::size_t system_allocations();

} // namespace velkora::EnetPool
