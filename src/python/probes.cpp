// The counters of args.hpp's probes namespace, exported as C functions for
// the tests (read through ctypes): each answers the count of the calling
// thread so far.
//
//   unsigned long long velmora_probe_series_copies(void);
//   unsigned long long velmora_probe_lock_releases(void);
#include "python/args.hpp"

extern "C" __attribute__((visibility("default"))) unsigned long long velmora_probe_series_copies(void) {
  return velmora::probes::series_copies;
}

extern "C" __attribute__((visibility("default"))) unsigned long long velmora_probe_lock_releases(void) {
  return velmora::probes::lock_releases;
}
