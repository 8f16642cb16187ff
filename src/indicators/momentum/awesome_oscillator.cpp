#include "indicators/momentum/awesome_oscillator.hpp"

#include "indicators/momentum/common.hpp"

namespace indicators_core::momentum {

Result<Series> awesome_oscillator(SeriesView highs, SeriesView lows, const std::optional<AwesomeOscillatorConfig>& config) {
  const std::size_t fast = velmora_core::setting<&AwesomeOscillatorConfig::fast_period>(config);
  const std::size_t slow = velmora_core::setting<&AwesomeOscillatorConfig::slow_period>(config);
  if (fast == 0 || slow == 0) return fail(InvalidPeriod{0});
  if (auto mismatch = check_equal_lengths({highs, lows})) return std::unexpected(std::move(*mismatch));

  const std::size_t n = highs.size();
  Series median(n);
  for (std::size_t i = 0; i < n; ++i) median[i] = (highs[i] + lows[i]) * 0.5;
  return detail::difference(sma_internal(median, fast), sma_internal(median, slow));
}

}  // namespace indicators_core::momentum
