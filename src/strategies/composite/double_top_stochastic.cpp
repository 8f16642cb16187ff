// Double top/bottom + stochastic: a double bottom breakout with %K above %D
// buys; a double top breakdown with %K below %D sells, on the pattern's bar
// (no earlier than the bar at which the second extreme is known as a swing
// point).
#include "indicators/momentum/stochastic_oscillator.hpp"
#include "indicators/patterns/double_top_bottom.hpp"
#include "strategies/composite/common.hpp"
#include "strategies/composite/configs.hpp"
#include "strategies/framework/descriptor.hpp"

namespace strategies_core::composite {

namespace {

// Swing points are confirmed by the two bars on either side.
constexpr std::uint32_t kLookaround = 2;

struct DoubleTopStochastic {
  using Config = configs::DoubleTopStochasticConfig;
  static constexpr std::string_view id = "double_top_stochastic_reversal";
  static constexpr std::string_view name = "Double Top/Bottom + Stochastic Reversal";
  static constexpr std::string_view category = "composite";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Double Top/Bottom pattern + Stochastic confirmation";
  static constexpr std::string_view bounds =
      R"([{"param_name": "minDistance", "min": 5.0, "max": 20.0, "step": 1.0}, {"param_name": "tolerance", "min": 0.01, "max": 0.1, "step": 0.01}, {"param_name": "kPeriod", "min": 5.0, "max": 30.0, "step": 1.0}, {"param_name": "dPeriod", "min": 2.0, "max": 10.0, "step": 1.0}, {"param_name": "oversold", "min": 10.0, "max": 30.0, "step": 5.0}, {"param_name": "overbought", "min": 70.0, "max": 90.0, "step": 5.0}])";

  static Config defaults() { return {10, 0.03, 14, 3, 20.0, 80.0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    namespace pt = indicators_core::patterns;
    const std::uint32_t min_distance = *c.min_distance;
    const double tolerance = *c.tolerance;
    const std::uint32_t k_period = *c.k_period;
    const std::uint32_t d_period = *c.d_period;
    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);

    // The closes stand in for the opens, of which the detectors read only the
    // length; their length check covers the highs and lows.
    constexpr auto known = pt::common::Swings::known;
    auto bottoms = pt::double_top_bottom::detect(false, known, closes, highs, lows, closes, tolerance, min_distance,
                                                 kLookaround);
    if (!bottoms) return indicator_failed(std::move(bottoms.error()));
    auto tops =
        pt::double_top_bottom::detect(true, known, closes, highs, lows, closes, tolerance, min_distance, kLookaround);
    if (!tops) return indicator_failed(std::move(tops.error()));
    const auto stoch = indicators_core::momentum::stochastic_oscillator(
        highs, lows, closes, indicators_core::momentum::StochConfig{k_period, d_period});
    const SeriesView bottom = *bottoms;
    const SeriesView top = *tops;
    const SeriesView k = stoch.k;
    const SeriesView d = stoch.d;

    const std::uint64_t warmup = std::uint64_t{k_period} + d_period;
    return signals_by_rule(closes.size(), [&](std::size_t i) {
      if (i < warmup) return 0;
      if (value_at(bottom, i) == 1.0 && value_at(k, i) > value_at(d, i)) return 1;
      if (value_at(top, i) == -1.0 && value_at(k, i) < value_at(d, i)) return -1;
      return 0;
    });
  }
};

}  // namespace

const StrategyDescriptor& double_top_stochastic() {
  static constexpr StrategyDescriptor d = describe<DoubleTopStochastic>();
  return d;
}

}  // namespace strategies_core::composite
