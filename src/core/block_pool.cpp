#include "core/block_pool.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_POOL_ASAN 1
#endif
#endif
#if defined(VELMORA_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace velmora_core {

namespace {

// Every block starts with a header holding its usable size, so that a block
// taken for less than its size goes back to the pool with all of it.
constexpr std::size_t kHeader = 64;

void* usable(void* block) noexcept { return static_cast<unsigned char*>(block) + kHeader; }
void* header_of(void* data) noexcept { return static_cast<unsigned char*>(data) - kHeader; }

struct Kept {
  void* block;        // the start of the allocation (the header)
  std::size_t bytes;  // usable bytes
};

// Under the address sanitizer a kept block is out of bounds, as freed memory
// would be: a use after release is reported although the block stays mapped.
void mark_kept([[maybe_unused]] Kept k) noexcept {
#if defined(VELMORA_POOL_ASAN)
  ASAN_POISON_MEMORY_REGION(usable(k.block), k.bytes);
#endif
}
void mark_taken([[maybe_unused]] Kept k) noexcept {
#if defined(VELMORA_POOL_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(usable(k.block), k.bytes);
#endif
}

// Bytes kept by the pools of all threads.
std::atomic<std::size_t> kept_everywhere{0};

void free_kept(Kept k) noexcept {
  mark_taken(k);
  std::free(k.block);
}

// The pool of one thread: kept blocks oldest first. Trivially destructible,
// so it stays usable for the whole life of the thread: once the thread's
// Reaper has run (the thread is ending), blocks are freed instead of kept.
struct Pool {
  Kept kept[kPoolSlots];
  std::size_t count;
  std::size_t bytes;
  bool closed;

  void remove(std::size_t i) noexcept {
    bytes -= kept[i].bytes;
    kept_everywhere.fetch_sub(kept[i].bytes, std::memory_order_relaxed);
    for (std::size_t j = i + 1; j < count; ++j) kept[j - 1] = kept[j];
    --count;
  }
  void drop_all() noexcept {
    for (std::size_t i = 0; i < count; ++i) free_kept(kept[i]);
    kept_everywhere.fetch_sub(bytes, std::memory_order_relaxed);
    count = 0;
    bytes = 0;
  }
};

thread_local constinit Pool pool{};

// Releases the thread's kept blocks when the thread ends; made by the
// thread's first kept block.
struct Reaper {
  bool armed = false;
  ~Reaper() {
    pool.drop_all();
    pool.closed = true;
  }
};

thread_local Reaper reaper;

}  // namespace

void* take_block(std::size_t bytes) noexcept {
  Pool& p = pool;
  // The smallest kept block of at least `bytes` and at most twice as many.
  std::size_t best = p.count;
  for (std::size_t i = 0; i < p.count; ++i) {
    const std::size_t size = p.kept[i].bytes;
    if (size >= bytes && size / 2 <= bytes && (best == p.count || size < p.kept[best].bytes)) best = i;
  }
  if (best < p.count) {
    const Kept taken = p.kept[best];
    p.remove(best);
    mark_taken(taken);
    return usable(taken.block);
  }
  if (bytes > static_cast<std::size_t>(-1) - kHeader) return nullptr;
  void* block = std::malloc(bytes + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = bytes;
  advise_huge_pages(usable(block), bytes);
  return usable(block);
}

void release_block(void* data, std::size_t) noexcept {
  if (data == nullptr) return;
  const Kept k{header_of(data), *static_cast<const std::size_t*>(header_of(data))};
  Pool& p = pool;
  if (p.closed || k.bytes > kPoolKeptBytes) {
    std::free(k.block);
    return;
  }
  reaper.armed = true;
  // The oldest kept blocks make room.
  while (p.count > 0 && (p.count == kPoolSlots || p.bytes + k.bytes > kPoolKeptBytes)) {
    free_kept(p.kept[0]);
    p.remove(0);
  }
  // Within the budget of all threads, after this thread's own oldest blocks
  // have made what room they can; else the block goes back to the system.
  while (kept_everywhere.fetch_add(k.bytes, std::memory_order_relaxed) + k.bytes > kProcessKeptBytes) {
    kept_everywhere.fetch_sub(k.bytes, std::memory_order_relaxed);
    if (p.count == 0) {
      std::free(k.block);
      return;
    }
    free_kept(p.kept[0]);
    p.remove(0);
  }
  p.kept[p.count++] = k;
  p.bytes += k.bytes;
  mark_kept(k);
}

void release_kept_blocks() noexcept { pool.drop_all(); }

std::pair<std::uintptr_t, std::uintptr_t> whole_pages(void* data, std::size_t bytes) noexcept {
#if defined(__linux__)
  static const std::uintptr_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uintptr_t>(size) : std::uintptr_t{4096};
  }();
#else
  constexpr std::uintptr_t page = 4096;
#endif
  if (data == nullptr) return {0, 0};
  std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t end = begin + bytes;
  begin = (begin + page - 1) & ~(page - 1);
  end &= ~(page - 1);
  if (end <= begin) return {0, 0};
  return {begin, end};
}

void advise_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only advice, and nothing is touched: the pages are still mapped by the
  // first write, but where the system grants huge pages one fault maps 2 MiB
  // instead of 4 KiB. A refusal changes nothing but the number of faults.
  constexpr std::size_t kMinBytes = std::size_t{1} << 22;
  if (bytes < kMinBytes) return;
  const auto [begin, end] = whole_pages(data, bytes);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

PoolFigures kept_blocks() noexcept { return {pool.count, pool.bytes}; }

}  // namespace velmora_core
