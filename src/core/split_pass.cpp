#include "core/split_pass.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__unix__)
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#endif

namespace velmora_core {
namespace {

// Beyond four threads a copy gains little: memory, not the cores, sets its pace.
constexpr std::size_t kMaxHelpers = 3;
constexpr std::size_t kMaxParts = 8;
constexpr std::size_t kAlign = 64;  // items: range begins fall on cache lines

// The cores the process may run on.
std::size_t usable_cores() noexcept {
#if defined(__linux__)
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// The state of the current pass, under `lock`. A range is claimed by taking
// `next`; the pass ends when `unfinished` is 0, and the caller waits for
// that before it returns, so no helper runs a part of a finished pass.
struct Helpers {
  std::mutex lock;
  std::condition_variable wake;  // helpers: a pass began
  std::condition_variable done;  // caller: the last range ended
  std::uint64_t passes = 0;
  bool busy = false;
  PartFn part = nullptr;
  void* context = nullptr;
  std::size_t n = 0, parts = 0, next = 0, unfinished = 0;
  std::size_t started = 0;  // helper threads made
  bool tried = false;       // helpers were made (or found unwanted)

  std::size_t begin_of(std::size_t i) const noexcept {
    return i == parts ? n : std::min(n, (n / parts * i) / kAlign * kAlign);
  }

  // Takes and runs ranges of the pass until none is left; holds `lk` on
  // return.
  void take_ranges(std::unique_lock<std::mutex>& lk) noexcept {
    while (busy && next < parts) {
      const std::size_t i = next++;
      const std::size_t b = begin_of(i), e = begin_of(i + 1);
      lk.unlock();
      if (e > b) part(context, b, e);
      lk.lock();
      if (--unfinished == 0) done.notify_one();
    }
  }

  [[noreturn]] void serve() noexcept {
    std::unique_lock lk(lock);
    std::uint64_t seen = passes;
    for (;;) {
      wake.wait(lk, [&] { return passes != seen; });
      seen = passes;
      take_ranges(lk);
    }
  }

  // Makes the helpers once, with every signal blocked so that signals go
  // to the process's own threads. Called with `lock` held.
  void start() noexcept {
    tried = true;
    const std::size_t wanted = std::min(kMaxHelpers, usable_cores() - 1);
#if defined(__unix__)
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
#endif
    try {
      for (; started < wanted; ++started) std::thread([this] { serve(); }).detach();
    } catch (const std::system_error&) {
      // Fewer helpers (or none): the passes still run, on fewer threads.
    }
#if defined(__unix__)
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
#endif
  }
};

// After a fork the child has none of the helper threads: it starts afresh,
// and leaves the parent's state as the fork found it (perhaps mid-pass of
// another thread, or locked).
constinit std::atomic<Helpers*> current{nullptr};

void start_afresh_in_child() noexcept { current.store(nullptr, std::memory_order_relaxed); }

// Registered when the library is loaded, before any thread of the program
// runs in it (registered on first use instead, a child forked while another
// thread was registering would wait on the local static's guard for ever).
[[maybe_unused]] const bool fork_handler_registered = [] {
#if defined(__unix__)
  (void)::pthread_atfork(nullptr, nullptr, start_afresh_in_child);
#endif
  return true;
}();

// Never destroyed: the helper threads wait on it until the process ends.
// Made without a lock; nullptr when there is no memory for it.
Helpers* helpers() noexcept {
  Helpers* h = current.load(std::memory_order_acquire);
  if (h != nullptr) return h;
  Helpers* made = new (std::nothrow) Helpers;
  if (current.compare_exchange_strong(h, made, std::memory_order_acq_rel)) return made;
  delete made;  // another thread's came first
  return h;
}

}  // namespace

void split_pass(std::size_t n, std::size_t bytes_per_item, PartFn part, void* context) noexcept {
  const std::size_t bytes = n > SIZE_MAX / std::max<std::size_t>(bytes_per_item, 1) ? SIZE_MAX : n * bytes_per_item;
  const std::size_t parts = std::min(kMaxParts, bytes / kMinPartBytes);
  if (parts < 2 || n < parts * kAlign) {
    part(context, 0, n);
    return;
  }
  Helpers* const shared = helpers();
  if (shared == nullptr) {
    part(context, 0, n);
    return;
  }
  Helpers& h = *shared;
  std::unique_lock lk(h.lock);  // never held while a range runs
  if (!h.tried) h.start();
  if (h.busy || h.started == 0) {
    lk.unlock();
    part(context, 0, n);
    return;
  }
  h.busy = true;
  h.part = part;
  h.context = context;
  h.n = n;
  h.parts = parts;
  h.next = 0;
  h.unfinished = parts;
  ++h.passes;
  h.wake.notify_all();
  h.take_ranges(lk);
  h.done.wait(lk, [&] { return h.unfinished == 0; });
  h.busy = false;
}

void copy_split(const double* from, std::size_t n, double* to) noexcept {
  if (n == 0) return;  // the pointers of empty vectors may be null
  split_pass(n, 2 * sizeof(double), [&](std::size_t begin, std::size_t end) noexcept {
    std::memcpy(to + begin, from + begin, (end - begin) * sizeof(double));
  });
}

}  // namespace velmora_core
