#include "indicators/momentum/macd.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/kernels.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

template <class Lines>
Result<void> write_macd(SeriesView values, const std::optional<MACDConfig>& config, Lines& lines) {
  const std::size_t f = detail::period_or(config ? config->fast_period : std::nullopt, kMacdDefaultFast);
  const std::size_t s = detail::period_or(config ? config->slow_period : std::nullopt, kMacdDefaultSlow);
  const std::size_t g = detail::period_or(config ? config->signal_period : std::nullopt, kMacdDefaultSignal);
  if (f == 0 || s == 0 || g == 0) return fail(InvalidPeriod{0});
  if (!all_finite_values(values)) return non_finite_error();

  // One pass: both averages, their difference, the signal average restarted
  // at the first defined difference, and the histogram.
  using velmora_core::kNaN;
  kernels::EmaStream fast_state(f);
  kernels::EmaStream slow_state(s);
  kernels::ChainedEma signal_state(g);
  const double* v = values.data();
  lines.compute(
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
      });
  return {};
}

}  // namespace

Result<MACDResult> macd(SeriesView values, const std::optional<MACDConfig>& config) {
  GrownLines<3> lines(values.size());
  if (auto r = write_macd(values, config, lines); !r) return std::unexpected(std::move(r.error()));
  return MACDResult{std::move(lines.line(0)), std::move(lines.line(1)), std::move(lines.line(2))};
}

Result<void> macd_into(SeriesView values, const std::optional<MACDConfig>& config, CallerLines<3>& lines) {
  return write_macd(values, config, lines);
}

}  // namespace indicators_core::momentum
