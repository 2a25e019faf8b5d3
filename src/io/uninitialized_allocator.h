// Vectors for large arrays that are written before they are read.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace trelvik {

// An allocator whose vectors leave new elements of a trivial type as they
// are on resize, for arrays whose every element is written before it is
// read: zeroing a large array first costs a pass over all of it.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    static_assert(std::is_trivially_default_constructible_v<T>);
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

}  // namespace trelvik
