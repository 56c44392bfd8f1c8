/*
 * Replaces the global operator new and delete so that every block they handle is counted in
 * `held`, with `peak` following its highest value. `heapPeakDuring` resets the peak, runs the work
 * and returns the rise. Both counters are shared by the whole program, so two measurements must
 * not overlap.
 */
#include "heap_peak.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

// Each block carries its size in front, so that delete knows what it gives back on every
// platform; the header keeps the block aligned for any fundamental type.
constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    // The header makes even a request for zero bytes a real block with its own address.
    void* block = std::malloc(size + header);
    if (block == nullptr) {
        return nullptr;
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = held.fetch_add(size) + size;
    // Raises the peak without a lock. A failed exchange reloads `seen`, and the loop ends once
    // this thread has stored its value or another has stored one at least as high.
    for (std::size_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
    return static_cast<char*>(block) + header;
}

void release(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    // Steps back to the address malloc returned, where the size is stored; free accepts no other.
    void* block = static_cast<char*>(pointer) - header;
    held.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

void* allocateOrThrow(std::size_t size) {
    void* pointer = allocate(size);
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* pointer) noexcept {
    release(pointer);
}
void operator delete[](void* pointer) noexcept {
    release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    release(pointer);
}

namespace velmora::testsupport {

std::size_t heapPeakDuring(const std::function<void()>& work) {
    const std::size_t start = held.load();
    // Starting from the current level keeps the subtraction from going below zero. With 100 bytes
    // held, work that takes 50, frees them and takes 30 peaks at 150 and yields 50.
    peak.store(start);
    work();
    return peak.load() - start;
}

}  // namespace velmora::testsupport
