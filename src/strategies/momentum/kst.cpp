// KST strategy: buy when the KST line rises above its signal line, sell when
// it falls below it.
#include "indicators/momentum/kst.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/momentum/configs.hpp"

namespace strategies_core::momentum {

namespace {

// Smoothing windows of the four rates of change; not configurable here.
constexpr std::uint32_t kSmoothing[4] = {10, 10, 10, 15};

// Signals come from the KST line crossing its signal line; only closes are read, and the four
// smoothing windows are fixed by kSmoothing rather than taken from the config.
struct Kst {
  using Config = configs::KSTConfig;
  static constexpr std::string_view id = "kst";
  static constexpr std::string_view name = "KST Trend";
  static constexpr std::string_view category = "momentum";
  static constexpr SeriesSet reads = series::closes;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when KST crosses above signal line and sell signals when KST crosses below signal "
      "line";
  static constexpr std::string_view bounds = R"([
		{"param_name": "roc1Period", "min": 5.0, "max": 15.0, "step": 1.0},
		{"param_name": "roc2Period", "min": 10.0, "max": 20.0, "step": 1.0},
		{"param_name": "roc3Period", "min": 15.0, "max": 25.0, "step": 1.0},
		{"param_name": "roc4Period", "min": 20.0, "max": 40.0, "step": 1.0},
		{"param_name": "signalPeriod", "min": 5.0, "max": 15.0, "step": 1.0}
	])";

  static Config defaults() { return {10, 15, 20, 30, 9}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // All five windows are gathered into one array so a single loop can range-check them, and the
    // same array then fills the indicator config in order.
    const std::uint32_t periods[] = {*c.roc1_period, *c.roc2_period, *c.roc3_period, *c.roc4_period,
                                     *c.signal_period};
    const std::size_t n = input.closes.size();

    for (const std::uint32_t p : periods) {
      if (!within(p, 2u, 100u)) return invalid("KST periods must be between 2 and 100");
    }
    // The bar count needed is roc4_period plus the signal window, with the defaults 30 + 9 = 39;
    // roc4_period is the only rate-of-change window counted, not the largest of the four, and
    // widening to size_t first keeps the sum in size_t.
    const std::size_t warmup = std::size_t{*c.roc4_period} + *c.signal_period;
    // Exactly warmup closes are enough; one fewer gives an insufficient-data result rather than an
    // invalid one.
    if (n < warmup) return insufficient("Insufficient data for KST strategy");

    const auto lines = indicators_core::momentum::kst(
        input.closes, indicators_core::momentum::KSTConfig{periods[0], periods[1], periods[2], periods[3],
                                                           kSmoothing[0], kSmoothing[1], kSmoothing[2],
                                                           kSmoothing[3], periods[4]});
    // warmup goes to the helper as well, the same count that gated the length check above.
    return crossing_signals(lines.kst, lines.signal, n, warmup);
  }
};

}  // namespace

const StrategyDescriptor& kst() {
  static constexpr StrategyDescriptor d = describe<Kst>();
  return d;
}

}  // namespace strategies_core::momentum
