// Consolidation strategy on a rolling range: a bar whose range over the last
// `lookback` bars is narrow relative to its close sells, every other bar buys
// (the result never holds a 0).
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

struct OpeningRangeBreakout {
  using Config = configs::OpeningRangeBreakoutConfig;
  static constexpr std::string_view id = "opening_range_breakout";
  static constexpr std::string_view name = "Opening Range Breakout Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals on breakout from consolidation and sell signals during consolidation";
  static constexpr std::string_view bounds = R"([
		{"param_name": "lookback", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "thresholdPct", "min": 0.005, "max": 0.05, "step": 0.005}
	])";

  static Config defaults() { return {10, 0.02}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t lookback = *c.lookback;
    const double threshold = *c.threshold_pct;
    if (!within(lookback, 2u, 50u)) return invalid("Opening Range Breakout lookback must be between 2 and 50");
    if (!within(threshold, 0.001, 0.1)) {
      return invalid("Opening Range Breakout threshold_pct must be between 0.001 and 0.1");
    }

    const SeriesView closes = input.closes;
    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);
    // Every bar's window needs a high and a low; longer series are read only
    // up to the closes' length.
    if (highs.size() < closes.size() || lows.size() < closes.size()) return invalid(std::string(kUnequalLengths));

    return signals_by_rule(closes.size(), [&](std::size_t i) {
      return is_consolidating(highs, lows, closes, i, lookback, threshold) ? -1 : 1;
    });
  }
};

}  // namespace

const StrategyDescriptor& opening_range_breakout() {
  static constexpr StrategyDescriptor d = describe<OpeningRangeBreakout>();
  return d;
}

}  // namespace strategies_core::volatility
