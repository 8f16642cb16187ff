#include "indicators/momentum/macd.hpp"

#include <cmath>

#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

Result<MACDResult> macd(SeriesView values, const std::optional<MACDConfig>& config) {
  const std::size_t f = detail::period_or(config ? config->fast_period : std::nullopt, kMacdDefaultFast);
  const std::size_t s = detail::period_or(config ? config->slow_period : std::nullopt, kMacdDefaultSlow);
  const std::size_t g = detail::period_or(config ? config->signal_period : std::nullopt, kMacdDefaultSignal);
  if (f == 0 || s == 0 || g == 0) return fail(InvalidPeriod{0});
  for (double v : values) {
    if (!std::isfinite(v)) return computation_error("Input contains a non-finite value (NaN or Infinity)");
  }

  MACDResult out;
  out.macd = detail::difference(ema_internal(values, f), ema_internal(values, s));
  out.signal = detail::signal_from_first_defined(out.macd, g);
  out.histogram = detail::difference(out.macd, out.signal);
  return out;
}

}  // namespace indicators_core::momentum
