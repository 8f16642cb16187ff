#include "core/block_pool.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__unix__)
#include <pthread.h>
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

void free_kept(Kept k) noexcept {
  mark_taken(k);
  std::free(k.block);
}

// The kept blocks, oldest first, and the threads that count for the budget.
struct Pool {
  std::mutex lock;
  Kept kept[kPoolSlots];
  std::size_t count = 0;
  std::size_t bytes = 0;
  std::size_t users = 0;

  std::size_t budget() const noexcept {
    return std::min(kProcessKeptBytes, std::max<std::size_t>(users, 1) * kThreadKeptBytes);
  }
  void remove(std::size_t i) noexcept {
    bytes -= kept[i].bytes;
    for (std::size_t j = i + 1; j < count; ++j) kept[j - 1] = kept[j];
    --count;
  }
  // Moves the oldest blocks to `out` until a block of `extra` bytes (0: none)
  // fits in the slots and the budget; the count moved.
  std::size_t make_room(std::size_t extra, Kept* out) noexcept {
    std::size_t n = 0;
    const std::size_t limit = budget();
    while (count > 0 && ((extra > 0 && count == kPoolSlots) || bytes + extra > limit)) {
      out[n++] = kept[0];
      remove(0);
    }
    return n;
  }
};

Pool& pool() noexcept;

// A fork while another thread holds the lock would leave the child's pool
// locked for ever: the fork waits for the lock, and in the child only the
// forking thread is left, so it alone counts for the budget.
void before_fork() noexcept { pool().lock.lock(); }
void after_fork_in_parent() noexcept { pool().lock.unlock(); }
void after_fork_in_child() noexcept;

// Never destroyed: threads may still free blocks while the process exits.
// Made without a lock (a guarded local static would leave a child forked
// while another thread was making it waiting on the guard for ever), and
// made when the library is loaded (pool_made_at_load), before any thread
// of the program runs in it, with the fork handlers registered then.
constinit std::atomic<Pool*> the_pool{nullptr};

Pool& pool() noexcept {
  Pool* p = the_pool.load(std::memory_order_acquire);
  if (p != nullptr) return *p;
  Pool* const made = new Pool;
  if (!the_pool.compare_exchange_strong(p, made, std::memory_order_acq_rel)) {
    delete made;  // another thread's came first
    return *p;
  }
#if defined(__unix__)
  (void)::pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child);
#endif
  return *made;
}

[[maybe_unused]] const bool pool_made_at_load = (pool(), true);

// Frees blocks moved out of the pool, without its lock.
void free_all(const Kept* blocks, std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) free_kept(blocks[i]);
}

// Whether the calling thread counts for the budget: from its first use of
// the pool until it ends (then its Leaver has run).
enum class Use : unsigned char { never, counted, ended };
thread_local constinit Use use = Use::never;

struct Leaver {
  bool armed = false;
  ~Leaver() {
    if (use != Use::counted) return;
    use = Use::ended;
    Pool& p = pool();
    Kept out[kPoolSlots];
    std::size_t n = 0;
    {
      std::lock_guard guard(p.lock);
      --p.users;
      n = p.make_room(0, out);
    }
    free_all(out, n);
  }
};

thread_local Leaver leaver;

void after_fork_in_child() noexcept {
  Pool& p = pool();
  p.users = use == Use::counted ? 1 : 0;
  p.lock.unlock();
}

void count_this_thread() noexcept {
  if (use != Use::never) return;
  use = Use::counted;
  leaver.armed = true;  // its destructor runs when the thread ends
  Pool& p = pool();
  std::lock_guard guard(p.lock);
  ++p.users;
}

// The index of the kept block take_block hands out for `bytes`, among those
// not `taken` (nullptr: none is); p.count for none. The smallest kept block
// of at least `bytes` and at most twice as many; of equal ones the last
// released, whose memory is the likeliest still to be in the caches (a loop
// of calls then reuses one block, instead of going round all blocks of its
// size). Called with the pool's lock held.
std::size_t block_for(const Pool& p, std::size_t bytes, const bool* taken) noexcept {
  std::size_t best = p.count;
  for (std::size_t i = 0; i < p.count; ++i) {
    if (taken != nullptr && taken[i]) continue;
    const std::size_t size = p.kept[i].bytes;
    if (size >= bytes && size / 2 <= bytes && (best == p.count || size <= p.kept[best].bytes)) best = i;
  }
  return best;
}

}  // namespace

void* take_block(std::size_t bytes) noexcept {
  count_this_thread();
  Pool& p = pool();
  {
    std::lock_guard guard(p.lock);
    const std::size_t best = block_for(p, bytes, nullptr);
    if (best < p.count) {
      const Kept taken = p.kept[best];
      p.remove(best);
      mark_taken(taken);
      return usable(taken.block);
    }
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
  if (k.bytes > kThreadKeptBytes) {
    std::free(k.block);
    return;
  }
  count_this_thread();
  mark_kept(k);
  Pool& p = pool();
  Kept out[kPoolSlots];
  std::size_t n = 0;
  {
    std::lock_guard guard(p.lock);
    n = p.make_room(k.bytes, out);
    p.kept[p.count++] = k;
    p.bytes += k.bytes;
  }
  free_all(out, n);
}

bool kept_blocks_for(std::span<const std::size_t> sizes) noexcept {
  Pool& p = pool();
  std::lock_guard guard(p.lock);
  bool taken[kPoolSlots] = {};
  for (const std::size_t bytes : sizes) {
    if (bytes < kPooledBytes) continue;
    const std::size_t i = block_for(p, bytes, taken);
    if (i == p.count) return false;
    taken[i] = true;
  }
  return true;
}

void release_kept_blocks() noexcept {
  Pool& p = pool();
  Kept out[kPoolSlots];
  std::size_t n = 0;
  {
    std::lock_guard guard(p.lock);
    n = p.count;
    std::copy(p.kept, p.kept + n, out);
    p.count = 0;
    p.bytes = 0;
  }
  free_all(out, n);
}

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

PoolFigures kept_blocks() noexcept {
  Pool& p = pool();
  std::lock_guard guard(p.lock);
  return {p.count, p.bytes};
}

}  // namespace velmora_core
