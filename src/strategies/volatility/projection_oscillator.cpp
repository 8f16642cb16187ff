// Level strategy on the smoothed projection oscillator: above 70 buys, below
// 30 sells, on every such bar.
#include "indicators/volatility/projection_oscillator.hpp"
#include "strategies/framework/checks.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/framework/signals.hpp"
#include "strategies/volatility/common.hpp"
#include "strategies/volatility/configs.hpp"

namespace strategies_core::volatility {

namespace {

namespace ind = indicators_core::volatility;

// Strategy record passed to describe<> below: its static constants become the descriptor's
// metadata, and run turns the smoothed oscillator into one signal per close.
struct ProjectionOscillator {
  using Config = configs::ProjectionOscillatorConfig;
  static constexpr std::string_view id = "projection_oscillator";
  static constexpr std::string_view name = "Projection Oscillator Strategy";
  static constexpr std::string_view category = "volatility";
  static constexpr SeriesSet reads = series::closes | series::highs | series::lows;
  static constexpr auto timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals when projection oscillator exceeds overbought level and sell signals when it falls "
      "below oversold level";
  // The search ranges, period 5-30 and smooth 2-10, lie inside the limits run enforces (2-100 and
  // 2-20), so every grid point passes validation.
  static constexpr std::string_view bounds = R"([
		{"param_name": "period", "min": 5.0, "max": 30.0, "step": 1.0},
		{"param_name": "smooth", "min": 2.0, "max": 10.0, "step": 1.0}
	])";

  static constexpr double kUpper = 70.0;
  static constexpr double kLower = 30.0;

  static Config defaults() { return {14, 3}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    // Both optionals are dereferenced without a check, so each field must hold a value before run
    // is called.
    const std::uint32_t period = *c.period;
    const std::uint32_t smooth = *c.smooth;
    if (!within(period, 2u, 100u)) return invalid("Projection Oscillator period must be between 2 and 100");
    if (!within(smooth, 2u, 20u)) return invalid("Projection Oscillator smooth must be between 2 and 20");

    // Where highs or lows are absent, series_or_closes puts the closes in their place, so the
    // indicator still gets three series.
    auto po = ind::projection_oscillator::po(series_or_closes(input.highs, input), series_or_closes(input.lows, input),
                                             input.closes, period, smooth);
    // An indicator error becomes the strategy's failure, and no signals are produced.
    if (!po) return indicator_failed(std::move(po.error()));
    // period + smooth is passed as the warm-up (defaults 14 + 3 = 17). period is widened to size_t
    // before the addition.
    return signals_from(input.closes.size(), std::size_t{period} + smooth, [&](std::size_t i) {
      // A NaN value fails both comparisons below and gives 0. Because the comparisons are strict,
      // exactly 70 or 30 also gives 0.
      const double s = value_at(po->spo_result, i);
      if (s > kUpper) return 1;
      if (s < kLower) return -1;
      return 0;
    });
  }
};

}  // namespace

// The descriptor is a function-local static constexpr, built once, so every call returns a
// reference to the same object.
const StrategyDescriptor& projection_oscillator() {
  static constexpr StrategyDescriptor d = describe<ProjectionOscillator>();
  return d;
}

}  // namespace strategies_core::volatility
