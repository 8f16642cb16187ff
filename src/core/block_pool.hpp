// Recycling of large memory blocks, one pool for the process.
//
// A freshly allocated block of many pages costs a page fault (and a zeroed
// page) per page at its first write, and the heap hands such blocks back to
// the system as soon as they are freed (from a block of the mapping threshold
// on, 128 KiB at first, or when the free space at the heap's top passes the
// trimming threshold), so a loop of calls over series of 10,000 bars and more
// would fault in every page of every buffer again on every call.
// Blocks of kPooledBytes and more that are freed go to a small pool instead,
// and the next large request of no more than a kept block's size (and at
// least half of it) takes that block back, its pages still mapped.
//
// The pool is shared by all threads: a result made on a worker thread and
// freed by the thread that collects it serves the worker's next call (with
// a pool per thread, the collector would keep blocks it never uses while
// the workers fault in fresh ones). One mutex guards it; a block is at least
// 64 KiB of work, so the lock is never what a call waits for. The pool keeps
// at most kPoolSlots blocks and kThreadKeptBytes bytes for every live thread
// that has used it, kProcessKeptBytes bytes in all (the oldest block is
// released to make room); a block larger than kThreadKeptBytes is never
// kept. When a thread that used the pool ends, the budget shrinks with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora_core {

// Blocks from this size on (8,192 doubles) go through the pool; smaller
// ones never do.
inline constexpr std::size_t kPooledBytes = std::size_t{1} << 16;
inline constexpr std::size_t kPoolSlots = 32;
inline constexpr std::size_t kThreadKeptBytes = std::size_t{64} << 20;
inline constexpr std::size_t kProcessKeptBytes = std::size_t{256} << 20;

// A block of at least `bytes` (>= kPooledBytes), aligned for any scalar
// type, or nullptr when the system has no memory for it. Only
// release_block frees it, with the same `bytes`.
void* take_block(std::size_t bytes) noexcept;
// Gives back a block of take_block(bytes) (nothing for nullptr).
void release_block(void* block, std::size_t bytes) noexcept;

// Whether the pool keeps, for each of `sizes` (in bytes; those below
// kPooledBytes never come from the pool and need none), a block of its own
// that take_block would hand out for it, its pages mapped already. Another
// thread may take such a block before the caller does; take_block then
// makes a fresh one.
bool kept_blocks_for(std::span<const std::size_t> sizes) noexcept;

// Drops every block the pool keeps (for tests and for callers that want
// the memory back now).
void release_kept_blocks() noexcept;
// Blocks and bytes the pool keeps.
struct PoolFigures {
  std::size_t blocks;
  std::size_t bytes;
};
PoolFigures kept_blocks() noexcept;

// The whole pages of the system inside data .. data + bytes: [begin, end),
// or an empty range.
std::pair<std::uintptr_t, std::uintptr_t> whole_pages(void* data, std::size_t bytes) noexcept;
// For a large buffer (4 MiB or more) on a system that grants transparent huge
// pages on request: asks for them. Pure advice: touches no page and never
// changes the contents; does nothing for small buffers or elsewhere.
void advise_huge_pages(void* data, std::size_t bytes) noexcept;

// A standard allocator whose large allocations go through the pool and
// small ones through plain operator new.
template <class T>
struct PoolAllocator {
  using value_type = T;
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks are aligned for scalar types only");

  PoolAllocator() noexcept = default;
  template <class U>
  constexpr PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kPooledBytes) return static_cast<T*>(::operator new(bytes));
    void* block = take_block(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kPooledBytes) {
      ::operator delete(p, bytes);
    } else {
      release_block(p, bytes);
    }
  }

  template <class U>
  friend constexpr bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
    return true;
  }
};

// A vector whose long storage comes from the pool.
template <class T>
using PooledVector = std::vector<T, PoolAllocator<T>>;

// A PoolAllocator whose vectors leave the values that resize(n) adds unset,
// for memory a copy fills right after (no pass of zeros first).
template <class T>
struct UnsetAllocator : PoolAllocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() noexcept = default;
  template <class U>
  constexpr UnsetAllocator(const UnsetAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    std::construct_at(p, std::forward<Args>(args)...);
  }
};

// A pooled vector whose resize leaves the new values unset.
template <class T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

}  // namespace velmora_core
