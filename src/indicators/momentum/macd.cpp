#include "indicators/momentum/macd.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

Result<MACDResult> macd(SeriesView values, const std::optional<MACDConfig>& config) {
  const std::size_t f = detail::period_or(config ? config->fast_period : std::nullopt, kMacdDefaultFast);
  const std::size_t s = detail::period_or(config ? config->slow_period : std::nullopt, kMacdDefaultSlow);
  const std::size_t g = detail::period_or(config ? config->signal_period : std::nullopt, kMacdDefaultSignal);
  if (f == 0 || s == 0 || g == 0) return fail(InvalidPeriod{0});
  if (!all_finite_values(values)) return non_finite_error();

  // One pass: both averages, their difference, the signal average restarted
  // at the first defined difference, and the histogram.
  using velmora_core::kNaN;
  const std::size_t n = values.size();
  MACDResult out{make_series(n, kNaN), make_series(n, kNaN), make_series(n, kNaN)};
  kernels::EmaStream fast(f);
  kernels::EmaStream slow(s);
  kernels::ChainedEma signal(g);
  const double* v = values.data();
  double* line = out.macd.data();
  double* sig = out.signal.data();
  double* hist = out.histogram.data();
  for (std::size_t i = 0; i < n; ++i) {
    const double a = fast.next(v[i]);
    const double b = slow.next(v[i]);
    const double m = !std::isnan(a) && !std::isnan(b) ? a - b : kNaN;
    const double sg = signal.next(m);
    line[i] = m;
    sig[i] = sg;
    hist[i] = !std::isnan(m) && !std::isnan(sg) ? m - sg : kNaN;
  }
  return out;
}

}  // namespace indicators_core::momentum
