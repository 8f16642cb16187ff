#include "python/mapped_buffer.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "core/block_pool.hpp"

namespace velmora {

std::vector<double> mapped_buffer(std::size_t n) {
  std::vector<double> buffer;
  buffer.reserve(n);
  velmora_core::advise_huge_pages(buffer.data(), n * sizeof(double));
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const auto [begin, end] = velmora_core::whole_pages(buffer.data(), n * sizeof(double));
  // Only a head start: a refusal (an older kernel) leaves the faults to the copy.
  if (n > 0 && end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
  return buffer;
}

}  // namespace velmora
