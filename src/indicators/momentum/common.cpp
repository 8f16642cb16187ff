/*
 * Builds two series the momentum indicators share: a signal average restarted at the first defined
 * value, and a NaN-aware difference. Each reserves its output once and fills it a chunk at a time
 * through append_computed, whose callback gets the chunk's first index, its length and where to
 * write.
 */
#include "indicators/momentum/common.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"

namespace indicators_core::momentum::detail {

Series signal_from_first_defined(SeriesView line, std::size_t period) {
  const std::size_t n = line.size();
  Series out = reserved_series(n);
  kernels::ChainedEma state(period);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        // The average is copied in and stored back after the loop, so each chunk carries on from
        // the state the previous chunk left.
        kernels::ChainedEma ema = state;
        for (std::size_t k = 0; k < count; ++k) dst[k] = ema.next(line[first + k]);
        state = ema;
      },
      out);
  return out;
}

Series difference(SeriesView a, SeriesView b) {
  // The shorter input sets the length, so neither input is read past its end.
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  Series out = reserved_series(n);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first + k;
          dst[k] = !std::isnan(a[i]) && !std::isnan(b[i]) ? a[i] - b[i] : velmora_core::kNaN;
        }
      },
      out);
  return out;
}

}  // namespace indicators_core::momentum::detail
