// Vectors for long series of plain values.
//
// Storage comes from the ordinary allocator and goes back to it when the
// vector dies; nothing is kept. A block of kHugePageBytes or more is advised
// for transparent huge pages, as NumPy advises its own large arrays, so that
// a copy or a result of a million values costs a few page faults instead of
// thousands (the advice touches no page and changes no value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velmora_core {

inline constexpr std::size_t kHugePageBytes = std::size_t{1} << 22;

// Advises the whole pages of data .. data + bytes for huge pages when the
// range is kHugePageBytes or more and the system takes such advice.
inline void advise_huge_pages(void* data, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes < kHugePageBytes) return;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0) return;
  const auto p = static_cast<std::uintptr_t>(page);
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + p - 1) / p * p;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / p * p;
  // Only advice: a refusal leaves the pages as they are.
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// std::allocator, large blocks advised as above. With Unset, the values
// that a vector's resize(n) adds are left unset (default-initialised), for
// memory a copy or a computing loop fills right after.
template <class T, bool Unset = false>
struct BufferAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = BufferAllocator<U, Unset>;
  };
  BufferAllocator() noexcept = default;
  template <class U>
  constexpr BufferAllocator(const BufferAllocator<U, Unset>&) noexcept {}

  T* allocate(std::size_t n) {
    T* p = std::allocator<T>::allocate(n);
    advise_huge_pages(p, n * sizeof(T));
    return p;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (Unset && sizeof...(Args) == 0) {
      ::new (static_cast<void*>(p)) U;
    } else {
      std::construct_at(p, std::forward<Args>(args)...);
    }
  }
};

template <class T>
using BufferVector = std::vector<T, BufferAllocator<T>>;
template <class T>
using UnsetVector = std::vector<T, BufferAllocator<T, true>>;

}  // namespace velmora_core
