#include "indicators/trend/trix.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/trend/common.hpp"
#include "indicators/trend/tema.hpp"

namespace indicators_core::trend::trix {

Result<Series> trix(SeriesView values, std::optional<std::uint32_t> period) {
  const std::size_t p = period.value_or(kDefaultPeriod);
  if (auto e = detail::period_and_finite(values, p)) return std::unexpected(std::move(*e));
  // One pass over the triple-smoothed line (as tema::triple_ema's e3): the
  // change of each value against the one before.
  const std::size_t n = values.size();
  Series out = reserved_series(n);
  kernels::EmaStream e1_state(p);
  kernels::ChainedEma e2_state(p);
  kernels::ChainedEma e3_state(p);
  // The value before bar 0 is undefined (NaN), so bar 0 reads NaN.
  double prev_state = velmora_core::kNaN;
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* dst) {
        // Local copies: the states stay in registers, clear of the stores.
        kernels::EmaStream e1 = e1_state;
        kernels::ChainedEma e2 = e2_state;
        kernels::ChainedEma e3 = e3_state;
        double prev = prev_state;
        for (std::size_t k = 0; k < count; ++k) {
          const double cur = e3.next(e2.next(e1.next(values[first + k])));
          dst[k] = !std::isnan(prev) && !std::isnan(cur) ? (prev == 0.0 ? 0.0 : (cur - prev) / prev)
                                                          : velmora_core::kNaN;
          prev = cur;
        }
        e1_state = e1;
        e2_state = e2;
        e3_state = e3;
        prev_state = prev;
      },
      out);
  return out;
}

}  // namespace indicators_core::trend::trix
