// A vector of plain values whose resize(n) leaves the new values unset.
//
// For memory that a copy or a computing loop fills right after it is sized:
// std::vector would first write a zero to every new value. Storage comes
// from the ordinary allocator and goes back to it when the vector dies.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora_core {

template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() noexcept = default;
  template <class U>
  constexpr UnsetAllocator(const UnsetAllocator<U>&) noexcept {}

  // Value-less construction default-initialises (no write for scalars).
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    std::construct_at(p, std::forward<Args>(args)...);
  }
};

template <class T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

}  // namespace velmora_core
