#include "indicators/momentum/macd.hpp"

#include <utility>

#include "indicators/momentum/gap_lines.hpp"

namespace indicators_core::momentum {

namespace {

// MACD's gap: the fast average less the slow one (NaN where either is).
struct Difference {
  static constexpr bool kUndefinedUntilBoth = true;
  static double one(double a, double b) { return a - b; }
};

template <class Lines>
std::optional<IndicatorError> write_macd(SeriesView values, const std::optional<MACDConfig>& config, Lines& lines) {
  const std::size_t f = velmora_core::setting<&MACDConfig::fast_period>(config);
  const std::size_t s = velmora_core::setting<&MACDConfig::slow_period>(config);
  const std::size_t g = velmora_core::setting<&MACDConfig::signal_period>(config);
  if (f == 0 || s == 0 || g == 0) return IndicatorError{InvalidPeriod{0}};
  // One pass: both averages, their difference, the signal average restarted
  // at the first defined difference, and the histogram; a non-finite value
  // anywhere refuses the input.
  if (!detail::write_gap_lines<Difference, true>(values.data(), f, s, g, lines)) {
    return non_finite_error().error();
  }
  return std::nullopt;
}

}  // namespace

Result<MACDResult> macd(SeriesView values, const std::optional<MACDConfig>& config) {
  return record_result<MACDResult, 3>(values.size(), [&](auto& lines) { return write_macd(values, config, lines); });
}

std::optional<IndicatorError> macd_into(SeriesView values, const std::optional<MACDConfig>& config,
                                        Lines<InPlaceFinite, 3>& lines) {
  return write_macd(values, config, lines);
}

}  // namespace indicators_core::momentum
