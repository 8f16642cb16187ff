// Lock timing for benchmarks, compiled in only with VELMORA_LOCK_TIMING
// defined (e.g. -DCMAKE_CXX_FLAGS=-DVELMORA_LOCK_TIMING). The module then
// exports one C function, read through ctypes by bench/threads.py:
//
//   unsigned long long velmora_unlocked_cpu_ns(void);
//   unsigned long long velmora_lock_wait_ns(void);
//   unsigned long long velmora_lock_takes(void);
//
// the calling thread's CPU time, in nanoseconds, spent so far in computations
// that ran without the interpreter lock (a call's thread CPU time minus the
// growth of this counter is the CPU time it held the lock); the wall-clock
// time it spent waiting to take the lock back after them; and how many times
// it took it back.
#ifdef VELMORA_LOCK_TIMING

#include <time.h>

#include "python/args.hpp"

namespace velmora::args {

std::uint64_t thread_cpu_ns() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t wall_ns() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace velmora::args

extern "C" __attribute__((visibility("default"))) unsigned long long velmora_unlocked_cpu_ns(void) {
  return velmora::args::unlocked_cpu_ns;
}

extern "C" __attribute__((visibility("default"))) unsigned long long velmora_lock_wait_ns(void) {
  return velmora::args::lock_wait_ns;
}

extern "C" __attribute__((visibility("default"))) unsigned long long velmora_lock_takes(void) {
  return velmora::args::lock_takes;
}

#endif
