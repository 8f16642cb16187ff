#include "python/mapped_buffer.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "indicators/internal.hpp"

namespace velmora {

std::vector<double> mapped_buffer(std::size_t n) {
  std::vector<double> buffer;
  buffer.reserve(n);
  indicators_core::advise_huge_pages(buffer.data(), n * sizeof(double));
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const std::uintptr_t page = [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uintptr_t>(size) : std::uintptr_t{4096};
  }();
  std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(buffer.data());
  std::uintptr_t end = begin + n * sizeof(double);
  begin = (begin + page - 1) & ~(page - 1);
  end &= ~(page - 1);
  // Only a head start: a refusal (an older kernel) leaves the faults to the copy.
  if (n > 0 && end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
  return buffer;
}

}  // namespace velmora
