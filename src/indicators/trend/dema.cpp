#include "indicators/trend/dema.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"

namespace indicators_core::trend::dema {

Result<Series> dema(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  // One pass: the average and the average of the average (restarted at its
  // first defined value), no intermediate series.
  const std::size_t n = values.size();
  Series out = reserved_series(n);
  kernels::EmaStream first_state(p);
  kernels::ChainedEma second_state(p);
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        // Local copies: the states stay in registers, clear of the stores.
        kernels::EmaStream e1_stream = first_state;
        kernels::ChainedEma e2_stream = second_state;
        for (std::size_t k = 0; k < count; ++k) {
          const double e1 = e1_stream.next(values[first + k]);
          const double e2 = e2_stream.next(e1);
          dst[k] = !std::isnan(e2) ? (e1 + e1) - e2 : velmora_core::kNaN;
        }
        first_state = e1_stream;
        second_state = e2_stream;
      },
      out);
  return out;
}

}  // namespace indicators_core::trend::dema
