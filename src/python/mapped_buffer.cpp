#include "python/mapped_buffer.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "core/block_pool.hpp"

namespace velmora {

void map_pages(void* data, std::size_t bytes) {
  velmora_core::advise_huge_pages(data, bytes);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const auto [begin, end] = velmora_core::whole_pages(data, bytes);
  // Only a head start: a refusal (an older kernel) leaves the faults to the copy.
  if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

}  // namespace velmora
