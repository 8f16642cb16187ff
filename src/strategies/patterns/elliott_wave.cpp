// Elliott wave pattern: upward wave completions (five-wave impulse or
// three-point count) buy, downward ones sell, each from the bar at which the
// last swing point of its count is known.
#include <cmath>

#include "core/numeric.hpp"
#include "indicators/patterns/elliott_wave.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

// The detector's code rounded to the nearest integer (halves away from
// zero), then read by sign: 1 and 2 buy, -1 and -2 sell.
int wave_signal(double v) {
  const std::int32_t code = velmora_core::saturating_cast<std::int32_t>(std::round(v));
  if (code == 1 || code == 2) return 1;
  if (code == -1 || code == -2) return -1;
  return 0;
}

struct ElliottWave {
  using Config = configs::ElliottWaveConfig;
  static constexpr std::string_view id = "elliott_wave_pattern";
  static constexpr std::string_view name = "Elliott Wave Pattern Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr auto timeframes = kSwingTimeframes;
  static constexpr std::string_view description =
      "Generates buy signals for impulse waves and sell signals for corrective waves";
  static constexpr std::string_view bounds = R"([
		{"param_name": "wave2Retracement", "min": 0.3, "max": 1.0, "step": 0.05},
		{"param_name": "wave4Retracement", "min": 0.2, "max": 0.8, "step": 0.05},
		{"param_name": "wave3MinExtension", "min": 1.0, "max": 3.0, "step": 0.1},
		{"param_name": "minWaveSeparation", "min": 2.0, "max": 20.0, "step": 1.0},
		{"param_name": "lookaround", "min": 1.0, "max": 5.0, "step": 1.0},
		{"param_name": "retracementTolerance", "min": 0.05, "max": 0.3, "step": 0.025}
	])";

  static Config defaults() { return {0.618, 0.382, 1.618, 5, 2, 0.1}; }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    if (!bars.equal_lengths()) return invalid(std::string(kUnequalLengths));
    if (!within(*c.wave2_retracement, 0.3, 1.0) || !within(*c.wave4_retracement, 0.2, 0.8)) {
      return invalid("Retracement values out of range");
    }
    if (!within(*c.wave3_min_extension, 1.0, 3.0)) return invalid("Wave 3 extension out of range");
    if (!within(*c.min_wave_separation, 2u, 20u) || !within(*c.lookaround, 1u, 5u)) {
      return invalid("Wave separation or lookaround out of range");
    }
    if (!within(*c.retracement_tolerance, 0.05, 0.3)) return invalid("Retracement tolerance out of range");

    // The closes stand in for the opens: only their length is read.
    const auto waves = indicators_core::patterns::elliott_wave::detect(
        kSwingsAsKnown, bars.closes, bars.highs, bars.lows, bars.closes, c.wave2_retracement, c.wave4_retracement,
        c.wave3_min_extension, c.min_wave_separation, c.lookaround, c.retracement_tolerance);
    if (!waves) return indicator_failed(waves.error());
    const SeriesView w = *waves;
    return signals_by_rule(w.size(), [&](std::size_t i) { return wave_signal(w[i]); });
  }
};

}  // namespace

const StrategyDescriptor& elliott_wave() {
  static constexpr StrategyDescriptor d = describe<ElliottWave>();
  return d;
}

}  // namespace strategies_core::patterns
