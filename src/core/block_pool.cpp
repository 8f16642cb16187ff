#include "core/block_pool.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velmora_core {

namespace {

// Every block starts with a header holding its usable size, so that a block
// taken for less than its size goes back to the pool with all of it.
constexpr std::size_t kHeader = 64;

struct Kept {
  void* block;  // the start of the allocation (the header)
  std::size_t bytes;  // usable bytes
};

// The pool of one thread: kept blocks oldest first. Trivially destructible,
// so it stays usable for the whole life of the thread: after the thread's
// Reaper has run (the thread is ending), blocks are freed instead of kept.
struct Pool {
  Kept kept[kPoolSlots];
  std::size_t count;
  std::size_t bytes;
  bool closed;
};

thread_local constinit Pool pool{};

void drop_all(Pool& p) noexcept {
  for (std::size_t i = 0; i < p.count; ++i) std::free(p.kept[i].block);
  p.count = 0;
  p.bytes = 0;
}

// Releases the thread's kept blocks when the thread ends.
struct Reaper {
  bool armed = false;
  ~Reaper() {
    drop_all(pool);
    pool.closed = true;
  }
};

thread_local Reaper reaper;

// Huge pages for the whole pages of a large fresh block, where the system
// grants them on request. Only advice: nothing is touched.
void advise_huge(void* data, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kMinBytes = std::size_t{1} << 22;
  if (bytes < kMinBytes) return;
  static const std::uintptr_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uintptr_t>(size) : std::uintptr_t{4096};
  }();
  std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t end = begin + bytes;
  begin = (begin + page - 1) & ~(page - 1);
  end &= ~(page - 1);
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void* usable(void* block) noexcept { return static_cast<unsigned char*>(block) + kHeader; }
void* header_of(void* data) noexcept { return static_cast<unsigned char*>(data) - kHeader; }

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
    void* block = p.kept[best].block;
    p.bytes -= p.kept[best].bytes;
    for (std::size_t i = best + 1; i < p.count; ++i) p.kept[i - 1] = p.kept[i];
    --p.count;
    return usable(block);
  }
  if (bytes > static_cast<std::size_t>(-1) - kHeader) return nullptr;
  void* block = std::malloc(bytes + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = bytes;
  advise_huge(usable(block), bytes);
  return usable(block);
}

void release_block(void* data, std::size_t) noexcept {
  if (data == nullptr) return;
  void* block = header_of(data);
  const std::size_t bytes = *static_cast<const std::size_t*>(block);
  Pool& p = pool;
  if (p.closed || bytes > kPoolKeptBytes) {
    std::free(block);
    return;
  }
  if (!reaper.armed) reaper.armed = true;  // constructs the thread's Reaper
  while (p.count > 0 && (p.count == kPoolSlots || p.bytes + bytes > kPoolKeptBytes)) {
    // The oldest kept block makes room.
    std::free(p.kept[0].block);
    p.bytes -= p.kept[0].bytes;
    for (std::size_t i = 1; i < p.count; ++i) p.kept[i - 1] = p.kept[i];
    --p.count;
  }
  p.kept[p.count++] = {block, bytes};
  p.bytes += bytes;
}

void release_kept_blocks() noexcept { drop_all(pool); }

PoolFigures kept_blocks() noexcept { return {pool.count, pool.bytes}; }

}  // namespace velmora_core
