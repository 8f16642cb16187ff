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
  Series out = make_series(n, velmora_core::kNaN);
  kernels::EmaStream e1(p);
  kernels::ChainedEma e2(p);
  kernels::ChainedEma e3(p);
  double prev = velmora_core::kNaN;
  for (std::size_t i = 0; i < n; ++i) {
    const double cur = e3.next(e2.next(e1.next(values[i])));
    if (i > 0 && !std::isnan(prev) && !std::isnan(cur)) out[i] = prev == 0.0 ? 0.0 : (cur - prev) / prev;
    prev = cur;
  }
  return out;
}

}  // namespace indicators_core::trend::trix
