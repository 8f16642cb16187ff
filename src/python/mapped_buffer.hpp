// Memory for a copy made while the interpreter lock is held, made ready
// before the lock is taken.
#pragma once

#include <cstddef>

namespace velmora {

// Faults in the whole pages of data .. data + bytes without writing them.
// Fresh memory costs a page fault per page at its first write; a copy made
// with the lock held would take those faults (kernel work, page zeroing)
// while every other thread of the process waits for the lock. Made without
// the lock, this takes them first: a large buffer is advised for huge pages
// and its pages are faulted in by the kernel (no pass of zeros from here).
// Where the system cannot prefault, it does nothing.
void map_pages(void* data, std::size_t bytes);

// An empty vector of doubles with room for n values whose pages are
// already mapped (map_pages).
template <class Vector>
Vector mapped_buffer(std::size_t n) {
  Vector buffer;
  buffer.reserve(n);
  map_pages(buffer.data(), n * sizeof(*buffer.data()));
  return buffer;
}

}  // namespace velmora
