// Triangle breakout: upward breaks of ascending and symmetrical triangles
// buy, downward breaks of descending and symmetrical triangles sell.
#include "indicators/patterns/triangles.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

struct Triangle {
  using Config = configs::TriangleConfig;
  // describe<Triangle>() in triangle() turns this type into the constant descriptor that function
  // returns.
  static constexpr std::string_view id = "triangle_breakout";
  static constexpr std::string_view name = "Triangle Breakout Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description = "Detects triangle patterns and generates breakout signals";
  // Search ranges keyed by the camel-case parameter names: minPoints and minDataLength move in
  // whole steps, the two tolerances in small fractional ones.
  static constexpr std::string_view bounds = R"([
		{"param_name": "minPoints", "min": 3, "max": 10, "step": 1},
		{"param_name": "slopeTolerance", "min": 0.0, "max": 0.1, "step": 0.005},
		{"param_name": "minDataLength", "min": 15, "max": 50, "step": 5},
		{"param_name": "angleTolerance", "min": 0.0001, "max": 0.01, "step": 0.0001}
	])";

  // Aggregate initialisation, so the four values bind to TriangleConfig's fields in their
  // declaration order, not by name.
  static Config defaults() { return {4, 0.01, 20, 0.001}; }

  // Only min_data_length is unwrapped with *; min_points and the two tolerances are handed to the
  // detector as the config fields themselves.
  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    // When short_input returns a value, it is moved out and returned at once and the detector is
    // not called; otherwise the detector's output goes through signals_or_error.
    if (auto zeros = short_input(bars, *c.min_data_length)) return std::move(*zeros);
    // The flatness bound is the detector's tolerance, the rising/falling
    // bound its convergence tolerance.
    return signals_or_error(indicators_core::patterns::triangles::triangles(
        bars.opens, bars.highs, bars.lows, bars.closes, c.min_points, c.slope_tolerance, c.angle_tolerance));
  }
};

}  // namespace

// A function-local static constexpr is a constant built once, so every call returns a reference to
// the same descriptor object.
const StrategyDescriptor& triangle() {
  static constexpr StrategyDescriptor d = describe<Triangle>();
  return d;
}

}  // namespace strategies_core::patterns
