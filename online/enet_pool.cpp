#include "online/enet_pool.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace velkora::EnetPool {

namespace {

// Each block starts with a header of one max_align_t that tells its class, so that the payload
// keeps the alignment malloc gives.
constexpr std::size_t HEADER = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;
constexpr std::array<std::size_t, 7> CLASSES = {64, 128, 256, 512, 1024, 2048, 4096};
constexpr std::size_t KEEP = 2048; // blocks kept per class past which they go back to the system
constexpr unsigned char LARGE = 0xFF;
// Under AddressSanitizer every block goes back to the system, so that it still sees ENet's memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool REUSE = false;
#else
constexpr bool REUSE = true;
#endif

// Free blocks by class, each class a stack of pointers: taking one reads the stack, not the block
// (which has not been touched since it was freed, a turn ago). The stacks are left uninitialised,
// so that only their used part is ever touched.
struct Lists {
    std::mutex lock;
    std::array<std::array<char*, KEEP>, CLASSES.size()> free;
    std::array<std::size_t, CLASSES.size()> count{};
    std::size_t from_system = 0;
};

Lists& lists() {
    static Lists* l = new Lists; // never destroyed: ENet may free blocks during exit
    return *l;
}

} // namespace

void* allocate(std::size_t size) {
    std::size_t c = 0;
    while (c < CLASSES.size() && CLASSES[c] < size + HEADER)
        ++c;
    Lists& l = lists();
    char* block = nullptr;
    {
        std::lock_guard<std::mutex> guard(l.lock);
        if (c < CLASSES.size() && l.count[c] > 0) {
            block = l.free[c][--l.count[c]];
        } else {
            ++l.from_system;
        }
    }
    if (!block) {
        block = static_cast<char*>(std::malloc(c < CLASSES.size() ? CLASSES[c] : size + HEADER));
        if (!block) return nullptr;
    }
    block[0] = static_cast<char>(c < CLASSES.size() ? static_cast<unsigned char>(c) : LARGE);
    return block + HEADER;
}

void release(void* payload) {
    if (!payload) return;
    char* block = static_cast<char*>(payload) - HEADER;
    const auto c = static_cast<unsigned char>(block[0]);
    if (REUSE && c != LARGE) {
        Lists& l = lists();
        std::lock_guard<std::mutex> guard(l.lock);
        if (l.count[c] < KEEP) {
            l.free[c][l.count[c]++] = block;
            return;
        }
    }
    std::free(block);
}

std::size_t system_allocations() {
    Lists& l = lists();
    std::lock_guard<std::mutex> guard(l.lock);
    return l.from_system;
}

} // namespace velkora::EnetPool
