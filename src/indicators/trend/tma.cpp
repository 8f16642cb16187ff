#include "indicators/trend/tma.hpp"

#include <memory>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::tma {

Result<Series> tma(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  // sma_internal(sma_internal(values, half + 1), p - half) in one pass: the
  // first average as a running sum, the second over the first's values, which
  // wait in a ring of p - half slots for the bar at which they leave.
  const std::size_t n = values.size();
  const std::size_t half = p / 2;
  const std::size_t p1 = half + 1;
  const std::size_t p2 = p - half;
  if (p2 > n) return Series(n, velmora_core::kNaN);
  const bool first_defined = p1 <= n;
  const auto ring_storage = std::make_unique_for_overwrite<double[]>(p2);
  double* const ring = ring_storage.get();
  std::size_t slot_state = 0;
  kernels::RunningMean first_state(p1);
  kernels::RunningMean second_state(p2);
  Series out = reserved_series(n);
  append_computed(
      n,
      [&](std::size_t first_bar, std::size_t count, double* dst) {
        // Local copies: the running sums stay in registers, clear of the
        // stores.
        kernels::RunningMean first = first_state;
        kernels::RunningMean second = second_state;
        std::size_t slot = slot_state;
        for (std::size_t k = 0; k < count; ++k) {
          const std::size_t i = first_bar + k;
          double s1 = velmora_core::kNaN;
          if (first_defined) {
            first.add(values[i]);
            if (i >= p1) first.remove(values[i - p1]);
            if (i + 1 >= p1) s1 = first.mean();
          }
          second.add(s1);
          if (i >= p2) second.remove(ring[slot]);
          ring[slot] = s1;
          if (++slot == p2) slot = 0;
          dst[k] = i + 1 >= p2 ? second.mean() : velmora_core::kNaN;
        }
        first_state = first;
        second_state = second;
        slot_state = slot;
      },
      out);
  return out;
}

}  // namespace indicators_core::trend::tma
