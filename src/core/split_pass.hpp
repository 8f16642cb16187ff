// Passes over long memory (copies, checks) split across a few threads.
//
// One core reads and writes memory well below what the machine can: a copy
// of 8 MB runs about 2.5 times as fast on four cores as on one. A pass over
// enough memory is therefore cut into ranges of at least kMinPartBytes that
// the calling thread and a few helper threads take in turn; the caller takes
// ranges too and returns only once every range is done. The helpers are
// made at the first such pass, only where the process may run on more than
// one core, and then wait for the next pass; they never run anything else.
// Passes that find the helpers busy, or that are too short to split, run on
// the calling thread alone. Where a part runs changes nothing it computes.
#pragma once

#include <cstddef>
#include <type_traits>

namespace velmora_core {

// Bytes a pass covers per range, at least; a pass over less than twice this
// runs on the calling thread alone.
inline constexpr std::size_t kMinPartBytes = std::size_t{1} << 20;

// A range of a pass: [begin, end) of its items.
using PartFn = void (*)(void* context, std::size_t begin, std::size_t end) noexcept;

// Runs `part` over consecutive ranges that cover [0, n) once, each range's
// begin a multiple of 64 items, and returns when all are done (an empty
// pass is one empty range). A range is at least kMinPartBytes /
// bytes_per_item items (the bytes the pass reads or writes for one item).
void split_pass(std::size_t n, std::size_t bytes_per_item, PartFn part, void* context) noexcept;

// The same for any callable f(begin, end) that throws nothing.
template <class F>
void split_pass(std::size_t n, std::size_t bytes_per_item, F&& f) noexcept {
  using Fn = std::remove_reference_t<F>;
  static_assert(std::is_nothrow_invocable_v<Fn&, std::size_t, std::size_t>);
  split_pass(
      n, bytes_per_item,
      [](void* context, std::size_t begin, std::size_t end) noexcept { (*static_cast<Fn*>(context))(begin, end); },
      const_cast<void*>(static_cast<const void*>(&f)));
}

// Copies n doubles from `from` to `to` (not overlapping), split as above.
void copy_split(const double* from, std::size_t n, double* to) noexcept;

}  // namespace velmora_core
