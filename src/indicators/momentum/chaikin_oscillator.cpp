#include "indicators/momentum/chaikin_oscillator.hpp"

#include <cmath>

#include "core/numeric.hpp"
#include "indicators/volume/accumulation_distribution.hpp"

namespace indicators_core::momentum {

ChaikinOscillatorResult chaikin_oscillator(SeriesView highs, SeriesView lows, SeriesView closes, SeriesView volumes,
                                           const std::optional<ChaikinOscillatorConfig>& config) {
  const std::size_t fast = velmora_core::setting<&ChaikinOscillatorConfig::fast_period>(config);
  const std::size_t slow = velmora_core::setting<&ChaikinOscillatorConfig::slow_period>(config);

  ChaikinOscillatorResult out;
  out.ad_result = volume::accumulation_distribution(highs, lows, closes, volumes);
  // A zero period has no average: ema_internal answers all NaN for it.
  const Series fast_avg = ema_internal(out.ad_result, fast);
  const Series slow_avg = ema_internal(out.ad_result, slow);
  out.cmo_result.resize(out.ad_result.size());
  for (std::size_t i = 0; i < out.cmo_result.size(); ++i) {
    out.cmo_result[i] = std::isnan(slow_avg[i]) ? velmora_core::kNaN : fast_avg[i] - slow_avg[i];
  }
  return out;
}

}  // namespace indicators_core::momentum
