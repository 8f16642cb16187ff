// Wedge breakout: a falling wedge broken upwards buys, a rising wedge broken
// downwards sells (against the wedge's direction).
#include "indicators/patterns/wedges.hpp"
#include "strategies/framework/descriptor.hpp"
#include "strategies/patterns/common.hpp"
#include "strategies/patterns/configs.hpp"

namespace strategies_core::patterns {

namespace {

struct Wedge {
  using Config = configs::WedgeConfig;
  static constexpr std::string_view id = "wedge_breakout";
  static constexpr std::string_view name = "Wedge Breakout Strategy";
  static constexpr std::string_view category = kCategory;
  static constexpr SeriesSet reads = series::closes | series::opens | series::highs | series::lows;
  static constexpr std::array<std::string_view, 3> timeframes = kIntradayTimeframes;
  static constexpr std::string_view description =
      "Detects wedge patterns and generates breakout signals opposite to wedge direction";
  // lookback takes ten values, 60 to 240 in steps of 20; slopeTolerance spans a tenth of the
  // triangle strategy's range, with a finer step.
  static constexpr std::string_view bounds = R"([
		{"param_name": "minPoints", "min": 3, "max": 10, "step": 1},
		{"param_name": "slopeTolerance", "min": 0.0, "max": 0.01, "step": 0.0001},
		{"param_name": "minDataLength", "min": 15, "max": 50, "step": 5},
		{"param_name": "lookback", "min": 60, "max": 240, "step": 20}
	])";

  // Three defaults come from the wedge indicator's own constants, so they follow that header; only
  // the minimum data length, 20, is fixed here. The values bind to WedgeConfig's fields in
  // declaration order.
  static Config defaults() {
    namespace d = indicators_core::patterns::wedges;
    return {d::default_min_points, d::default_slope_tolerance, 20, d::default_lookback};
  }

  static StrategyResult<SignalSeries> run(const StrategyInput& input, const Config& c) {
    const Bars bars(input);
    // A series that short_input rejects ends the run with short_input's own result, before
    // wedges() is called.
    if (auto zeros = short_input(bars, *c.min_data_length)) return std::move(*zeros);
    // min_points, slope_tolerance and lookback go to the detector as the config fields themselves,
    // not unwrapped with * as min_data_length is.
    return signals_or_error(indicators_core::patterns::wedges::wedges(bars.opens, bars.highs, bars.lows, bars.closes,
                                                                       c.min_points, c.slope_tolerance, c.lookback));
  }
};

}  // namespace

// The same function-local static constexpr pattern as the other descriptors: one constant object,
// one reference returned on every call.
const StrategyDescriptor& wedge() {
  static constexpr StrategyDescriptor d = describe<Wedge>();
  return d;
}

}  // namespace strategies_core::patterns
