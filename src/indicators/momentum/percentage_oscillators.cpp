#include "indicators/momentum/percentage_oscillators.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

namespace {

struct Periods {
  std::size_t fast;
  std::size_t slow;
  std::size_t signal;
};

template <class Config>
Periods resolve(const std::optional<Config>& config) {
  return {velmora_core::setting<&Config::fast_period>(config),
          velmora_core::setting<&Config::slow_period>(config),
          velmora_core::setting<&Config::signal_period>(config)};
}

}  // namespace

Result<PercentagePriceOscillatorResult> percentage_price_oscillator(
    SeriesView prices, const std::optional<PercentagePriceOscillatorConfig>& config) {
  const Periods p = resolve(config);
  if (p.fast == 0 || p.slow == 0 || p.signal == 0) return fail(InvalidPeriod{0});
  const Series fast = ema_internal(prices, p.fast);
  const Series slow = ema_internal(prices, p.slow);
  PercentagePriceOscillatorResult out;
  out.ppo_result.assign(prices.size(), velmora_core::kNaN);
  for (std::size_t i = 0; i < prices.size(); ++i) {
    if (std::isnan(fast[i]) || std::isnan(slow[i])) continue;
    out.ppo_result[i] = slow[i] == 0.0 ? 0.0 : (fast[i] - slow[i]) / slow[i] * 100.0;
  }
  out.signal = detail::signal_from_first_defined(out.ppo_result, p.signal);
  out.histogram = detail::difference(out.ppo_result, out.signal);
  return out;
}

PercentageVolumeOscillatorResult percentage_volume_oscillator(
    SeriesView volumes, const std::optional<PercentageVolumeOscillatorConfig>& config) {
  const Periods p = resolve(config);
  // A zero period has no average: ema_internal answers all NaN for it.
  const Series fast = ema_internal(volumes, p.fast);
  const Series slow = ema_internal(volumes, p.slow);
  PercentageVolumeOscillatorResult out;
  out.pvo_result.resize(volumes.size());
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    // A zero slow average reads 0 even while the fast one is undefined.
    out.pvo_result[i] = slow[i] == 0.0 ? 0.0 : (fast[i] - slow[i]) / slow[i] * 100.0;
  }
  out.signal_period = detail::signal_from_first_defined(out.pvo_result, p.signal);
  out.histogram = detail::difference(out.pvo_result, out.signal_period);
  return out;
}

}  // namespace indicators_core::momentum
