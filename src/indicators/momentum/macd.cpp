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
  MACDResult out{reserved_series(n), reserved_series(n), reserved_series(n)};
  kernels::EmaStream fast_state(f);
  kernels::EmaStream slow_state(s);
  kernels::ChainedEma signal_state(g);
  const double* v = values.data();
  append_computed(
      n,
      [&](std::size_t first, std::size_t count, double* line, double* sig, double* hist) {
        // Local copies: the states stay in registers, clear of the stores.
        kernels::EmaStream fast = fast_state;
        kernels::EmaStream slow = slow_state;
        kernels::ChainedEma signal = signal_state;
        for (std::size_t k = 0; k < count; ++k) {
          const double x = v[first + k];
          const double a = fast.next(x);
          const double b = slow.next(x);
          const double m = !std::isnan(a) && !std::isnan(b) ? a - b : kNaN;
          const double sg = signal.next(m);
          line[k] = m;
          sig[k] = sg;
          hist[k] = !std::isnan(m) && !std::isnan(sg) ? m - sg : kNaN;
        }
        fast_state = fast;
        slow_state = slow;
        signal_state = signal;
      },
      out.macd, out.signal, out.histogram);
  return out;
}

}  // namespace indicators_core::momentum
