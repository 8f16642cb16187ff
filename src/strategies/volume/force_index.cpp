// Force index strategy: buy where the force index rises through the oversold
// level, sell where it falls through the overbought level. The levels apply
// to the unscaled index.
#include "indicators/volume/force_index.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volume/configs.hpp"

namespace strategies_core::volume {

namespace {

// describe<ForceIndex>() reads these static members to build the descriptor; run is the work that
// descriptor carries.
struct ForceIndex {
  using Config = configs::ForceIndexConfig;
  static constexpr std::string_view id = "force_index";
  static constexpr std::string_view name = "Force Index";
  static constexpr std::string_view category = "volume";
  static constexpr SeriesSet reads = series::closes | series::volumes;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when Force Index crosses above oversold threshold, sell signals when Force Index "
      "crosses below overbought threshold";
  // A raw string, so the JSON-style quotes need no escaping; each param_name entry gives a range
  // and step for one of the three config values.
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 50.0, "step": 1.0},
		{"param_name": "oversold", "min": -0.5, "max": -0.01, "step": 0.01},
		{"param_name": "overbought", "min": 0.01, "max": 0.5, "step": 0.01}
	])";

  // 13 bars with symmetric levels of -0.1 and 0.1, each inside the ranges that run checks.
  static Config defaults() { return {13, -0.1, 0.1}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const std::uint32_t period = *c.period;
    const double oversold = *c.oversold;
    const double overbought = *c.overbought;
    const SeriesView closes = input.closes;
    // Only volumes may fall back to the closes; when they do, the length check below compares the
    // closes with themselves and passes.
    const SeriesView volumes = series_or_closes(input.volumes, input);
    const std::size_t n = closes.size();

    if (volumes.size() != n) return invalid("Closes and volumes must have equal length");
    if (!within(period, 5u, 50u)) return invalid("Period must be between 5 and 50");
    // run accepts levels anywhere in -1 to 1, a wider range than the bounds list (-0.5 to -0.01
    // and 0.01 to 0.5).
    if (!within(oversold, -1.0, 1.0)) return invalid("Oversold threshold must be between -1 and 1");
    if (!within(overbought, -1.0, 1.0)) return invalid("Overbought threshold must be between -1 and 1");
    // With period 13, at least 14 bars are needed.
    if (n <= period) return insufficient("Insufficient data for Force Index strategy");

    const auto fi = indicators_core::volume::force_index::force_index(closes, volumes,
                                                                      indicators_core::volume::FIConfig{period});
    // A buy needs the index to rise through the oversold level and a sell needs it to fall through
    // the overbought level. No signal comes before the period's bars have passed.
    return rise_fall_level_signals(fi, n, oversold, overbought, period);
  }
};

}  // namespace

const StrategyDescriptor& force_index() {
  static constexpr StrategyDescriptor d = describe<ForceIndex>();
  return d;
}

}  // namespace strategies_core::volume
