// Larsson strategy: the indicator's per-bar state 1 buys and 2 sells, bars in
// a tight high-low range are silenced, and an offset of zero or less lets each
// bar take the state of an earlier bar. A positive offset would read a later
// bar's state and is refused.
#include <algorithm>
#include <cstdint>

#include "indicators/momentum/larsson.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/trend/configs.hpp"

namespace strategies_core::trend {

namespace {

// The minimum input length. It is also the first bar index that may carry a signal.
constexpr std::size_t kMinBars = 30;

// Larsson strategy. describe<Larsson>() in larsson() reads its static fields and functions.
struct Larsson {
  using Config = configs::LarssonConfig;
  static constexpr std::string_view id = "larsson";
  static constexpr std::string_view name = "Larsson Trend";
  static constexpr std::string_view category = "trend";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  // The timeframes are listed here directly, limited to 4h and 1d.
  static constexpr std::array<std::string_view, 2> timeframes{"4h", "1d"};
  static constexpr std::string_view description =
      "Generates buy signals for impulse waves and sell signals for corrective waves using Larsson indicator with "
      "consolidating filter";
  static constexpr std::string_view bounds = R"([
		{"param_name": "useConsolidatingFilter", "min": 0.0, "max": 1.0, "step": 1.0},
		{"param_name": "consolidatingLookback", "min": 5.0, "max": 20.0, "step": 1.0},
		{"param_name": "consolidatingThresholdPct", "min": 0.01, "max": 0.05, "step": 0.005},
		{"param_name": "signalOffset", "min": -2.0, "max": 0.0, "step": 1.0}
	])";

  static Config defaults() { return {1, 10, 0.02, 0}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // Any positive value turns the filter on. Zero and negative values turn it off.
    const bool filter_on = *c.use_consolidating_filter > 0;
    const std::int32_t lookback = *c.consolidating_lookback;
    const double threshold = *c.consolidating_threshold_pct;
    const std::int64_t offset = *c.signal_offset;
    const SeriesView closes = input.closes;
    const std::size_t n = closes.size();

    // A positive offset is refused before any length check, so it fails even on empty input.
    if (offset > 0) return invalid("signalOffset must be at most 0");
    // Only series that are present are compared with the close count.
    if ((input.highs && input.highs->size() != n) || (input.lows && input.lows->size() != n)) {
      return invalid(std::string(kUnequalLengths));
    }
    // For example, 29 bars are refused with a message that includes the 30-bar minimum.
    if (n < kMinBars) {
      return insufficient("Insufficient data for Larsson strategy (need at least " + std::to_string(kMinBars) +
                          " bars)");
    }

    const SeriesView highs = series_or_closes(input.highs, input);
    const SeriesView lows = series_or_closes(input.lows, input);
    // The state comes from highs and lows only. Closes are used only by the consolidation filter.
    const auto state = indicators_core::momentum::larsson(highs, lows).signal;

    // A negative window is never evaluated, so it never filters.
    const bool filtering = filter_on && lookback >= 0;
    // The clamp keeps the cast well defined. A negative lookback has already switched filtering
    // off.
    const auto window = static_cast<std::size_t>(std::max<std::int32_t>(lookback, 0));
    const auto last = static_cast<std::int64_t>(n) - 1;
    return signals_by_rule(n, [&](std::size_t i) {
      if (i < kMinBars) return 0;
      if (filtering && is_consolidating(highs, lows, closes, i, window, threshold)) return 0;
      // Because offset is at most 0, i + offset never exceeds i, so only the lower clamp can act.
      // With i = 30 and offset -2, the rule reads state[28]. With offset -100, it reads state[0].
      const std::int64_t k = std::clamp<std::int64_t>(static_cast<std::int64_t>(i) + offset, 0, last);
      // Any state other than 1 or 2 gives no signal.
      switch (state[static_cast<std::size_t>(k)]) {
        case 1: return 1;
        case 2: return -1;
        default: return 0;
      }
    });
  }
};

}  // namespace

// The descriptor is built once as a constant, and the reference stays valid for the whole program.
const StrategyDescriptor& larsson() {
  static constexpr StrategyDescriptor d = describe<Larsson>();
  return d;
}

}  // namespace strategies_core::trend
