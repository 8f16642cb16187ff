// Triangle + RSI breakout: an upward triangle breakout with the RSI at or
// below oversold buys; a downward one at or above overbought sells.
#include "indicators/momentum/rsi.hpp"
#include "indicators/patterns/triangles.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// How steeply the two lines must converge; not configurable here.
constexpr double kConvergenceTolerance = 0.001;

struct TriangleRsi {
  using Config = configs::TriangleRsiConfig;
  static constexpr std::string_view id = "triangle_rsi_breakout";
  static constexpr std::string_view name = "Triangle + RSI Breakout";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Triangle pattern + RSI breakout";
  static constexpr std::string_view bounds =
      R"([{"param_name": "minPoints", "min": 3.0, "max": 8.0, "step": 1.0}, {"param_name": "slopeTolerance", "min": 0.005, "max": 0.05, "step": 0.005}, {"param_name": "rsiPeriod", "min": 7.0, "max": 21.0, "step": 1.0}, {"param_name": "oversold", "min": 20.0, "max": 40.0, "step": 1.0}, {"param_name": "overbought", "min": 60.0, "max": 80.0, "step": 1.0}])";

  static Config defaults() { return {4, 0.01, 14, 30.0, 70.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t rsi_period = *c.rsi_period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    // Unequal lengths are this strategy's own error, never the detector's.
    if (differs(input.highs, n) || differs(input.lows, n)) return invalid(std::string(kHighsLowsCloses));

    // The closes stand in for the opens, of which the detector reads only the length.
    auto pattern = indicators_core::patterns::triangles::triangles(
        closes, series_or_closes(input.highs, input), series_or_closes(input.lows, input), closes, *c.min_points,
        *c.slope_tolerance, kConvergenceTolerance);
    if (!pattern) return indicator_failed(std::move(pattern.error()));
    const auto rsi = indicators_core::momentum::rsi(closes, indicators_core::momentum::RSIConfig{rsi_period});
    const SeriesView marks = *pattern;

    return signals_by_rule(n, [&](std::size_t i) {
      if (i < rsi_period) return 0;
      if (value_at(marks, i) == 1.0 && value_at(rsi, i) <= oversold) return 1;
      if (value_at(marks, i) == -1.0 && value_at(rsi, i) >= overbought) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& triangle_rsi() {
  static constexpr StrategyDescriptor d = describe<TriangleRsi>();
  return d;
}

}  // namespace strategies_core::composite
