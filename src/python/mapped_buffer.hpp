// Memory for a copy made while the interpreter lock is held, made ready
// before the lock is taken.
#pragma once

#include <cstddef>
#include <vector>

namespace velmora {

// An empty vector with room for n doubles whose pages are already mapped.
// Fresh memory costs a page fault per page at its first write; a copy made
// with the lock held would take those faults (kernel work, page zeroing)
// while every other thread of the process waits for the lock. Made without
// the lock, this takes them first: a large buffer is advised for huge pages
// and its pages are faulted in by the kernel, without writing the memory from
// here (no pass of zeros before the copy). Where the system cannot prefault,
// the buffer is only reserved. `assign` into it then copies in one pass.
std::vector<double> mapped_buffer(std::size_t n);

}  // namespace velmora
